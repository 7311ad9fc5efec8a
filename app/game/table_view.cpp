/*
 * Translates mouse, keyboard, focus and resize events into calls on the current game, and switches
 * between the game's scene and a bare felt of its own. A left press opens a gesture that the
 * release closes as either a tap or a drag, with positions mapped to scene coordinates. Input that
 * may move the focus ends by updating the accessible name, so screen readers follow the ring. The
 * game is only pointed to, so setGame(nullptr) has to come before it is destroyed.
 */
#include "game/table_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/card_words.h"
#include "kit/focus_ring.h"

#include "game/tolvan.h"
#include "table/background.h"

namespace tolvan {

namespace {
constexpr int kDragSlop = 6;
constexpr int kCyrillicDe = 0x0414;  // Д, where a Russian keyboard has L

// The letter L in either layout.
bool isLastTrickKey(const QKeyEvent* event) {
  return event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_L || event->key() == kCyrillicDe);
}
}  // namespace

TableView::TableView(QWidget* parent) : QGraphicsView(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  setMouseTracking(false);
  // The hand's focus stop: the ring on a card shows where the keyboard is.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(S::of().handTitle());
  _feltBackground = new Background();
  // The scene owns the item from here on, so the view never deletes it.
  _felt.addItem(_feltBackground);
  setScene(&_felt);
}

// The felt scene goes before the view's base, which still knows its scene.
TableView::~TableView() { setScene(nullptr); }

void TableView::setFelt(const TableLook& look) {
  _feltBackground->setFelt(look.feltCenter, look.feltEdge);
  // The view itself paints only the edge colour; a change of centre concerns the background item
  // alone.
  if (look.feltEdge == _feltEdge) return;
  _feltEdge = look.feltEdge;
  viewport()->update();
}

void TableView::setGame(Tolvan* game) {
  _game = game;
  // A gesture begun on the previous game must not end on the new one.
  _pressed = _dragging = false;
  setScene(game ? &game->scene() : &_felt);
  // The bare felt is sized in viewport pixels, so no earlier scaling may remain.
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
  _announceFocus();
}

void TableView::mouseMoveEvent(QMouseEvent* event) {
  if (!_game || !_pressed) return;
  const QPoint at = event->position().toPoint();
  // The distance is |dx| + |dy|: a move of 3 and 2 gives 5 and stays a tap, 3 and 3 gives 6 and
  // starts a drag. Once dragging, moving back to the start does not make it a tap again.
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

void TableView::keyPressEvent(QKeyEvent* event) {
  if (!_game) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    _game->moveFocus(key == Qt::Key_Left ? -1 : 1);
  } else if (isActivationKey(event) && event->modifiers() == Qt::NoModifier) {
    // The first key shows the ring; the next one acts on its card.
    if (_game->keyboardInUse() && _game->focusCard()) _game->activateFocus();
    else _game->moveFocus(0);
  } else if (isLastTrickKey(event)) {
    // Holding the key sends repeated presses and releases; both handlers skip them, so the game
    // hears one press and one release.
    if (!event->isAutoRepeat()) _game->pressLastTrick();
  } else {
    // An ignored key travels on to the parent widget.
    event->ignore();
    return;
  }
  _announceFocus();
}

void TableView::keyReleaseEvent(QKeyEvent* event) {
  if (_game && isLastTrickKey(event) && !event->isAutoRepeat()) {
    _game->releaseLastTrick();
    return;
  }
  event->ignore();
}

void TableView::focusInEvent(QFocusEvent* event) {
  QGraphicsView::focusInEvent(event);
  // Reached by the keyboard: the ring appears on the hand at once.
  if (_game && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)) {
    _game->moveFocus(0);
    _announceFocus();
  }
}

void TableView::_announceFocus() {
  const std::optional<Card> card = _game ? _game->focusCard() : std::nullopt;
  const S s = S::of();
  const QString name = card ? spokenCardName(*card, s) : s.handTitle();
  // An unchanged name stops here, so readers are not notified again for the same card.
  if (name == accessibleName()) return;
  setAccessibleName(name);
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void TableView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSizeF size(viewport()->size());
  // The felt keeps up with the size even while a game is shown, ready for when it is taken away.
  _felt.setSceneRect(QRectF(QPointF(0, 0), size));
  _feltBackground->setScreenSize(size);
  if (_game) _game->resize(size);
}

void TableView::drawBackground(QPainter* painter, const QRectF& rect) {
  // The felt's edge colour stands for the felt wherever the scene does not reach.
  painter->fillRect(rect, _feltEdge);
}

}  // namespace tolvan
