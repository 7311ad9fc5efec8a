#include "kit/focus_ring.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "kit/game_skin.h"

namespace tolvan {

void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& box, double radius, bool onLight) {
  if (!widget->hasFocus()) return;
  constexpr double kWidth = 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(1);
  const GameSkin& skin = GameSkin::of(widget);
  p.setPen(QPen(onLight ? skin.accentDark : skin.textColor, kWidth));
  p.setBrush(Qt::NoBrush);
  const QRectF ring = box.adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2);
  p.drawRoundedRect(ring, radius, radius);
  p.restore();
}

bool isActivationKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

void makeKeyboardFocusable(QWidget* widget) { widget->setFocusPolicy(Qt::TabFocus); }

}  // namespace tolvan
