// The four raised buttons: a face over a darker lip; pressing moves the face
// down by the lip's depth (60 ms). AccentButton, PillButton and DialogButton
// are guarded by a TapGuard; CircleButton fires on every tap.
#pragma once

#include <functional>

#include <QVariantAnimation>
#include <QWidget>

#include "async/task.h"
#include "kit/icons.h"
#include "kit/tap_guard.h"

namespace tolvan {

class RaisedButton : public QWidget {
  Q_OBJECT
 public:
  bool pressed() const { return _pressed; }
  const QString& label() const { return _label; }
  void setLabel(const QString& label);

 protected:
  RaisedButton(QString label, bool guarded, QWidget* parent);
  virtual bool _canPress() const;
  virtual void _onTap() = 0;
  // 0 up … 1 down, animated.
  double _pressDepth() const { return _depth; }
  bool _guarded;
  TapGuard _guard;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _setPressed(bool on);
  QString _label;
  bool _pressed = false;
  double _depth = 0;
  QVariantAnimation _animation;
};

class AccentButton : public RaisedButton {
  Q_OBJECT
 public:
  using Action = std::function<Task<void>()>;
  AccentButton(QString label, Action action, QWidget* parent = nullptr);
  bool busy() const { return _busy; }
  QSize sizeHint() const override;
  // The width at which the label shows whole.
  int wholeLabelWidth() const;

 signals:
  void failed(const QString& error);

 protected:
  bool _canPress() const override;
  void _onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Task<void> _run();
  Action _action;
  bool _busy = false;
};

class PillButton : public RaisedButton {
  Q_OBJECT
 public:
  PillButton(QString label, std::function<void()> action, bool destructive = false, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void _onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _action;
  bool _destructive;
};

class DialogButton : public RaisedButton {
  Q_OBJECT
 public:
  DialogButton(QString label, std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void _onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _action;
};

// The secondary action beside a DialogButton: an outlined face with an icon
// before the label.
class SecondaryButton : public RaisedButton {
  Q_OBJECT
 public:
  SecondaryButton(Icon icon, QString label, std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void _onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Icon _icon;
  std::function<void()> _action;
};

class CircleButton : public RaisedButton {
  Q_OBJECT
 public:
  CircleButton(Icon icon, QColor iconColor, QString tooltip, std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 56}; }

 protected:
  void _onTap() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Icon _icon;
  QColor _iconColor;
  std::function<void()> _action;
};

}  // namespace tolvan
