/*
 * Shows a label over the window, fades it in, holds it, fades it out and deletes it. The effect
 * and the animation group are children of the label, so they go with it, even when a newer notice
 * cuts it short.
 */
#include "kit/notice.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

#include "kit/game_skin.h"

namespace tolvan {

void showNotice(QWidget* context, const QString& text, int durationMs) {
  QWidget* window = context->window();
  // The object name set below is what lets the next call find this label.
  if (auto* old = window->findChild<QLabel*>("Notice", Qt::FindDirectChildrenOnly)) old->deleteLater();
  const GameSkin& skin = GameSkin::of(context);
  auto* notice = new QLabel(text, window);
  notice->setObjectName("Notice");
  notice->setFont(skin.body(15));
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignCenter);
  notice->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice->setStyleSheet(QString("background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 12px 18px;")
                            .arg(skin.dialogColor.name(), skin.textColor.name(), skin.lineColor.name()));
  const int width = std::min(520, window->width() - 48);
  notice->setFixedWidth(width);
  // The width must be fixed first, as the wrapped text's height depends on it.
  notice->adjustSize();
  notice->move((window->width() - width) / 2, window->height() - notice->height() - 32);
  auto* effect = new QGraphicsOpacityEffect(notice);
  notice->setGraphicsEffect(effect);
  auto* life = new QSequentialAnimationGroup(notice);
  auto* in = new QPropertyAnimation(effect, "opacity");
  in->setDuration(150);
  in->setStartValue(0.0);
  in->setEndValue(1.0);
  life->addAnimation(in);
  // The two fades take 150 + 300 ms of the total: 3000 leaves a pause of 2550. Durations under 450
  // still run both fades.
  life->addPause(std::max(0, durationMs - 450));
  auto* out = new QPropertyAnimation(effect, "opacity");
  out->setDuration(300);
  out->setStartValue(1.0);
  out->setEndValue(0.0);
  life->addAnimation(out);
  QObject::connect(life, &QAbstractAnimation::finished, notice, &QObject::deleteLater);
  notice->show();
  notice->raise();
  life->start();
}

}  // namespace tolvan
