/*
 * Paints the rounded box behind the game's prompts and assembles a simple prompt from labels and
 * buttons. infoPanel returns its panel sized and shown but sets no position, which is left to the
 * caller. The panel belongs to parent, as the labels and buttons belong to the panel.
 */
#include "kit/game_panel.h"

#include <algorithm>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/buttons.h"
#include "kit/game_skin.h"

namespace tolvan {

namespace {
const QColor kGamePanelBorder(0x33, 0x3A, 0x23);
}  // namespace

GamePanel::GamePanel(QWidget* parent) : QWidget(parent) {
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 140));
  setGraphicsEffect(shadow);
}

void GamePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = GameSkin::of(this).dialogColor;
  fill.setAlphaF(0.96);
  p.setBrush(fill);
  p.setPen(QPen(kGamePanelBorder, 1));
  // The half-pixel inset puts the 1 px pen on whole pixels, inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QWidget* infoPanel(QWidget* parent, const QString& title, const QString& body,
                   std::initializer_list<std::pair<QString, std::function<void()>>> actions) {
  const GameSkin& skin = GameSkin::of(parent);
  auto* panel = new GamePanel(parent);
  panel->setObjectName("gameDialog");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(22, 20, 22, 18);
  column->setSpacing(12);
  auto* t = new QLabel(title, panel);
  t->setFont(skin.title(22, QFont::Normal));
  t->setAlignment(Qt::AlignCenter);
  t->setStyleSheet(QString("color: %1; background: transparent;").arg(skin.accent.name()));
  column->addWidget(t);
  if (!body.isEmpty()) {
    auto* b = new QLabel(body, panel);
    b->setFont(skin.body(15));
    b->setWordWrap(true);
    b->setAlignment(Qt::AlignCenter);
    b->setStyleSheet(QString("color: %1; background: transparent;").arg(skin.mutedColor.name()));
    column->addWidget(b);
  }
  for (const auto& [label, action] : actions) {
    auto* button = new DialogButton(label, action, panel);
    column->addWidget(button);
  }
  // A parent 400 wide gives 344, and from 416 on the panel stays at 360. The width is fixed before
  // adjustSize, so that the height is worked out for the body text as it wraps at that width.
  panel->setFixedWidth(std::min(360, parent->width() - 56));
  panel->adjustSize();
  panel->show();
  return panel;
}

}  // namespace tolvan
