#include "game/table_view.h"

#include <QMouseEvent>

#include "core/game_settings.h"
#include "game/tolvan.h"
#include "table/background.h"

namespace tolvan {

namespace {
constexpr int kDragSlop = 6;
}

TableView::TableView(QWidget* parent) : QGraphicsView(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  setMouseTracking(false);
  // Cards are played by pointer; a focus stop here would be invisible.
  setFocusPolicy(Qt::NoFocus);
  _feltBackground = new Background();
  _felt.addItem(_feltBackground);
  setScene(&_felt);
}

// The felt scene goes before the view's base, which still knows its scene.
TableView::~TableView() { setScene(nullptr); }

void TableView::setGame(Tolvan* game) {
  _game = game;
  _pressed = _dragging = false;
  setScene(game ? &game->scene() : &_felt);
  if (!game) setTransform(QTransform());
  if (game) {
    if (!game->loaded()) game->load(QSizeF(viewport()->size()));
    else game->resize(QSizeF(viewport()->size()));
  }
}

void TableView::mousePressEvent(QMouseEvent* event) {
  if (!_game || event->button() != Qt::LeftButton) return;
  _pressed = true;
  _dragging = false;
  _pressAt = event->position().toPoint();
  _game->tapDown(mapToScene(_pressAt));
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
  if (!_game || !_pressed) return;
  const QPoint at = event->position().toPoint();
  if (!_dragging && (at - _pressAt).manhattanLength() < kDragSlop) return;
  _dragging = true;
  _game->dragUpdate(mapToScene(at));
}

void TableView::mouseReleaseEvent(QMouseEvent* event) {
  if (!_game || !_pressed || event->button() != Qt::LeftButton) return;
  _pressed = false;
  if (_dragging) {
    _dragging = false;
    _game->dragEnd();
  } else {
    _game->tapUp(mapToScene(event->position().toPoint()));
  }
}

void TableView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSizeF size(viewport()->size());
  _felt.setSceneRect(QRectF(QPointF(0, 0), size));
  _feltBackground->setScreenSize(size);
  if (_game) _game->resize(size);
}

void TableView::drawBackground(QPainter* painter, const QRectF& rect) {
  // The felt's edge colour stands for the felt wherever the scene does not reach.
  painter->fillRect(rect, GameSettings::instance().feltBaseColor());
}

}  // namespace tolvan
