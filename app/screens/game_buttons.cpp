/*
 * Paints the round icon buttons by hand and supplies two fonts at a given pixel size. Mouse clicks
 * and activation keys both end in the clicked signal, which runs the function given at
 * construction. The icon stays as constructed, while the label can be changed later.
 */
#include "screens/game_buttons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/focus_ring.h"

namespace tolvan {

QFont titleFont(int pixelSize) {
  QFont font("Aeromatics");
  font.setPixelSize(pixelSize);
  return font;
}

QFont bodyFont(int pixelSize) {
  QFont font("Ropa");
  font.setPixelSize(pixelSize);
  return font;
}

CornerButton::CornerButton(CornerIcon icon, const QString& tooltip, std::function<void()> action, QWidget* parent)
    : QPushButton(parent), _icon(icon) {
  setFixedSize(48, 48);
  setLabel(tooltip);
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  // The lambda keeps its own copy of action, which must hold a callable: calling an empty
  // std::function throws.
  connect(this, &QPushButton::clicked, this, [action] { action(); });
}

void CornerButton::setLabel(const QString& label) {
  setToolTip(label);
  setAccessibleName(label);
}

void CornerButton::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void CornerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, isDown() ? 140 : 89));
  p.drawEllipse(rect());
  p.setPen(QPen(QColor(0xF2, 0xEF, 0xE2), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.translate(13, 13);  // a 22 px icon in the middle
  if (_icon == CornerIcon::menu) {
    for (double y : {5.0, 11.0, 17.0}) p.drawLine(QPointF(2, y), QPointF(20, y));
  } else if (_icon == CornerIcon::lastTrick) {
    // Three cards fanned, the last one on top.
    p.setBrush(QColor(0, 0, 0, 89));
    // The pivot (11, 18) lies 2 px below the cards' bottom edge, so turns of -18, 0 and 18 degrees
    // fan them out; save and restore keep the turns from adding up.
    for (int i = 0; i < 3; ++i) {
      p.save();
      p.translate(11, 18);
      p.rotate(-18 + 18 * i);
      p.drawRoundedRect(QRectF(-4.5, -15, 9, 13), 1.8, 1.8);
      p.restore();
    }
    p.setBrush(Qt::NoBrush);
  } else {
    QPainterPath arrow;
    arrow.moveTo(6, 4);
    arrow.lineTo(2, 8.5);
    arrow.lineTo(6, 13);
    p.drawPath(arrow);
    QPainterPath curve;
    curve.moveTo(2.5, 8.5);
    curve.lineTo(13, 8.5);
    curve.cubicTo(22, 8.5, 22, 19, 13, 19);
    curve.lineTo(7, 19);
    p.drawPath(curve);
  }
  // The focus ring is measured on rect(), so the icon's 13 px offset must be gone first.
  p.resetTransform();
  paintFocusRing(p, this, QRectF(rect()), width() / 2.0);
}

}  // namespace tolvan
