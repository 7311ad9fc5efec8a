// Raster art of the sprite sheet: court figures and the card shadow.
#pragma once

#include <QImage>

namespace assetgen {

// The upper half of the jack (11), queen (12) or king (13) of a suit, in a
// 76 × 61 design box at pixelsPerUnit pixels per unit.
QImage renderFigure(int number, char suit, int pixelsPerUnit);
// The shadow strip beside a card: 10 × 135 units, darker at its right edge.
QImage renderShadow(int pixelsPerUnit);

}  // namespace assetgen
