/*
 * Fills the widget with a radial gradient whose centre, radius and two colours come from the skin.
 */
#include "kit/felt_background.h"

#include <QPainter>
#include <QRadialGradient>

#include "kit/game_skin.h"

namespace tolvan {

FeltBackground::FeltBackground(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FeltBackground::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  // Alignment units become pixels: at a height of 800, a y of -0.45 gives 400 x 0.55 = 220.
  const QPointF center(width() / 2.0 * (1 + skin.feltCenter.x()), height() / 2.0 * (1 + skin.feltCenter.y()));
  QRadialGradient gradient(center, skin.feltRadius * std::min(width(), height()));
  gradient.setColorAt(0, skin.feltColors[0]);
  gradient.setColorAt(1, skin.feltColors[1]);
  QPainter p(this);
  p.fillRect(rect(), gradient);
}

}  // namespace tolvan
