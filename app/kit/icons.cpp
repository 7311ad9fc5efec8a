/*
 * Draws each icon from lines and simple shapes in a single colour, so it can be painted at
 * different sizes. paintIcon saves the painter, maps a 24-unit grid onto a square centred in the
 * box, draws the chosen icon and restores the painter. The cases start from a shared round pen
 * without a fill; one that needs another pen or brush just sets it, since the final restore undoes
 * the change.
 */
#include "kit/icons.h"

#include <cmath>

#include <QPainterPath>
#include <QPolygonF>

namespace tolvan {

void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(box.width(), box.height());
  // Icons are drawn on a 24-unit grid.
  p.translate(box.center().x() - s / 2, box.center().y() - s / 2);
  // The translation comes first because it is in the box's own units. A box of 40 x 24 gives s =
  // 24, a shift of 8 to the right and a scale of 1. The pen is scaled too: at s = 48 a stroke of
  // 2.2 units is 4.4 wide.
  p.scale(s / 24.0, s / 24.0);
  QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case Icon::info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.setBrush(color);
      // The dot is filled without a pen, which would otherwise widen it by half the stroke on
      // every side.
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 7.6), 1.3, 1.3);
      break;
    case Icon::restore: {
      QPainterPath arc;
      arc.arcMoveTo(QRectF(4, 4, 16, 16), 150);
      // Qt counts angles anticlockwise, so -300 runs clockwise from 150 degrees to 210 and leaves
      // a gap of 60 degrees on the left.
      arc.arcTo(QRectF(4, 4, 16, 16), 150, -300);
      p.drawPath(arc);
      // The arrowhead sits at the start of the arc, at about (5.1, 8), not at its end.
      const QPointF tip = arc.pointAtPercent(0);
      p.drawLine(tip, tip + QPointF(-0.5, -4.5));
      p.drawLine(tip, tip + QPointF(4.3, -1.2));
      break;
    }
    case Icon::question: {
      QPainterPath q;
      q.moveTo(8, 9);
      q.cubicTo(8, 4.5, 16, 4.5, 16, 9);
      q.cubicTo(16, 12, 12, 12, 12, 15);
      p.setPen(QPen(color, 2.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(q);
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 19.5), 1.7, 1.7);
      break;
    }
    case Icon::close:
      p.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
      p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
      break;
    case Icon::back:
      p.drawLine(QPointF(19, 12), QPointF(5, 12));
      p.drawLine(QPointF(5, 12), QPointF(11, 6));
      p.drawLine(QPointF(5, 12), QPointF(11, 18));
      break;
    case Icon::chevronDown:
      p.drawLine(QPointF(6, 9.5), QPointF(12, 15.5));
      p.drawLine(QPointF(12, 15.5), QPointF(18, 9.5));
      break;
    case Icon::chevronRight:
      p.drawLine(QPointF(9.5, 6), QPointF(15.5, 12));
      p.drawLine(QPointF(15.5, 12), QPointF(9.5, 18));
      break;
    case Icon::person:
      p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
      // drawArc counts in sixteenths of a degree. This is the upper half of the ellipse, from
      // (19.5, 20) over (12, 14) to (4.5, 20).
      p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
      break;
    case Icon::key: {
      p.drawEllipse(QPointF(8, 12), 4, 4);
      p.drawLine(QPointF(12, 12), QPointF(21, 12));
      p.drawLine(QPointF(18, 12), QPointF(18, 15.5));
      p.drawLine(QPointF(21, 12), QPointF(21, 15));
      break;
    }
    case Icon::bolt: {
      QPolygonF bolt({QPointF(13.5, 2.5), QPointF(5.5, 13.5), QPointF(11.5, 13.5), QPointF(10.5, 21.5),
                      QPointF(18.5, 10.5), QPointF(12.5, 10.5)});
      p.setBrush(color);
      // The thin pen in the fill's colour rounds the corners of the polygon.
      p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolygon(bolt);
      break;
    }
    case Icon::signIn:
      p.drawLine(QPointF(14, 4.5), QPointF(18.5, 4.5));
      p.drawLine(QPointF(18.5, 4.5), QPointF(18.5, 19.5));
      p.drawLine(QPointF(18.5, 19.5), QPointF(14, 19.5));
      p.drawLine(QPointF(3.5, 12), QPointF(13.5, 12));
      p.drawLine(QPointF(13.5, 12), QPointF(9.5, 8));
      p.drawLine(QPointF(13.5, 12), QPointF(9.5, 16));
      break;
    case Icon::copy:
      p.drawRoundedRect(QRectF(8.5, 8.5, 11, 12), 2, 2);
      p.drawLine(QPointF(5, 16), QPointF(4.5, 16));
      // The rear sheet is left open where the front one lies, so its outline does not cross the
      // front sheet.
      p.drawPolyline(QPolygonF({QPointF(4.5, 15.5), QPointF(4.5, 4.5), QPointF(14.5, 4.5), QPointF(14.5, 5.5)}));
      break;
    case Icon::robot:
      p.drawRoundedRect(QRectF(5, 8, 14, 11), 3, 3);
      p.drawLine(QPointF(12, 8), QPointF(12, 4.5));
      p.drawLine(QPointF(2.5, 12.5), QPointF(2.5, 15));
      p.drawLine(QPointF(21.5, 12.5), QPointF(21.5, 15));
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(12, 3.8), 1.5, 1.5);
      p.drawEllipse(QPointF(9.2, 13), 1.6, 1.6);
      p.drawEllipse(QPointF(14.8, 13), 1.6, 1.6);
      break;
    case Icon::star: {
      QPolygonF star;
      // Ten points 36 degrees apart alternate between the outer radius 9.5 and the inner 4.2. The
      // start at -90 degrees points up, as y grows downwards: i = 0 gives (12, 3) and i = 1 about
      // (14.5, 9.1).
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9.5 : 4.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
      }
      p.setBrush(color);
      p.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolygon(star);
      break;
    }
  }
  p.restore();
}

}  // namespace tolvan
