// The panel look of the game's prompts (GamePanel), and the small centred
// panel with a title, a message and stacked buttons that the game screen
// shows without a navigator (infoPanel).
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include <QString>
#include <QWidget>

namespace tolvan {

// The skin's dialog colour at 96 %, a 1 px #333A23 border, corner radius 10.
class GamePanel : public QWidget {
 public:
  explicit GamePanel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Shown at once over parent, at most 360 px wide; the actions close nothing
// themselves, each one decides.
QWidget* infoPanel(QWidget* parent, const QString& title, const QString& body,
                   std::initializer_list<std::pair<QString, std::function<void()>>> actions);

}  // namespace tolvan
