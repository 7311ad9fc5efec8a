// The widget that shows a game object's scene and hands it the pointer, the
// keys and the size: a press is a tap down, a move of more than a few pixels
// with the button held turns the gesture into a drag, the release ends either.
// Left and Right walk the focus ring along the hand, Enter or Space plays or
// picks the ringed card, L shows the last trick. Without a game it shows the
// bare felt.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>

#include "core/table_pace.h"

namespace tolvan {

class Background;
class Tolvan;

class TableView : public QGraphicsView {
 public:
  explicit TableView(QWidget* parent = nullptr);
  ~TableView() override;
  void setGame(Tolvan* game);
  // The felt's colours, for the bare felt and wherever the scene does not reach.
  void setFelt(const TableLook& look);
  Tolvan* game() const { return _game; }
  // The question the keyboard was last handed back for (see followPanelFocus).
  int followedQuestion() const { return _followedQuestion; }
  void setFollowedQuestion(int serial) { _followedQuestion = serial; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;

 private:
  // Screen readers hear the ringed card, or the hand's name.
  void _announceFocus();
  Tolvan* _game = nullptr;
  // Shown without a game (while the master's models load): the bare felt.
  QGraphicsScene _felt;
  Background* _feltBackground = nullptr;
  QColor _feltEdge;
  QPoint _pressAt;
  bool _pressed = false;
  bool _dragging = false;
  int _followedQuestion = -1;
};

}  // namespace tolvan
