// The kit's line icons, drawn as paths so they stay sharp at any scale.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace tolvan {

enum class Icon { info, restore, question, close, back, chevronDown, chevronRight, person, key, bolt, signIn, copy, robot, star };

// Draws icon centred in box with strokes in color.
void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color);

}  // namespace tolvan
