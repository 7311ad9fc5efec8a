// The app's emblem: the scorepad's goat on a green disc.
#pragma once

#include <QImage>

namespace tolvan::assetgen {

// The goat's head, drawn into a 100-unit box scaled to size.
QImage drawIcon(int size, bool withDisc);
// The launch logo: the icon with a fan of three cards behind the disc.
QImage drawSplashLogo(int size);

}  // namespace tolvan::assetgen
