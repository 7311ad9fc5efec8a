// The buttons the game screen needs until the interface kit lands: a flat
// dialog button that stays deaf for 500 ms after it appears and after each
// tap (so a panel that shows up under a finger is not answered by accident),
// and the round translucent icon button of the screen's corner.
#pragma once

#include <functional>

#include <QPushButton>

namespace tolvan {

class GameDialogButton : public QPushButton {
 public:
  static constexpr int kArmDelayMs = 500;
  GameDialogButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);
  bool armed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _disarm();
  std::function<void()> _action;
  std::int64_t _armedAt = 0;
};

enum class CornerIcon { menu, undo };

class CornerButton : public QPushButton {
 public:
  CornerButton(CornerIcon icon, const QString& tooltip, std::function<void()> action, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CornerIcon _icon;
};

// The panel look shared by the game's prompts: dialog colour at 96 %, a 1 px
// #333A23 border, corner radius 10.
class GamePanel : public QWidget {
 public:
  explicit GamePanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

QFont titleFont(int pixelSize);
QFont bodyFont(int pixelSize);

}  // namespace tolvan
