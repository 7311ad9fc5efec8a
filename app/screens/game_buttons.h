// The game screen's own pieces beside the interface kit: the round translucent
// icon buttons of the screen's corner and the look of the prompt panels.
#pragma once

#include <functional>

#include <QPushButton>

#include "kit/buttons.h"

namespace tolvan {

enum class CornerIcon { menu, undo, lastTrick };

class CornerButton : public QPushButton {
 public:
  CornerButton(CornerIcon icon, const QString& tooltip, std::function<void()> action, QWidget* parent = nullptr);
  // The tooltip, which screen readers also speak.
  void setLabel(const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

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
