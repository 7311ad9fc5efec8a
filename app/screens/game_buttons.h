// The game screen's own pieces beside the interface kit: the round translucent
// icon buttons of the screen's corner and the prompt panels' fonts (their
// panel, GamePanel, is the kit's).
#pragma once

#include <functional>

#include <QPushButton>

#include "kit/buttons.h"
#include "kit/game_panel.h"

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

QFont titleFont(int pixelSize);
QFont bodyFont(int pixelSize);

}  // namespace tolvan
