// The standard widgets in the skin: drop-downs, scroll bars, text fields,
// tooltips and progress bars through one application style sheet, and the
// switch and spinner, which are drawn by hand.
#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/game_skin.h"

namespace tolvan {

QString skinStyleSheet(const GameSkin& skin);

// An on/off switch; the "on" thumb is #E0A868. Toggling slides the thumb.
class SkinSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SkinSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QVariantAnimation _slide;
  double _position = 0;
};

// An indeterminate progress ring.
class Spinner : public QWidget {
  Q_OBJECT
 public:
  explicit Spinner(QColor color, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QColor _color;
  int _angle = 0;
};

}  // namespace tolvan
