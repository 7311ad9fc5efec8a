/*
 * Sends the open question to the hint service and rings the answer in amber, on cards in the scene
 * or on a panel button. suggest() notes the question's serial, waits in a coroutine and calls
 * _show() only if that question is still open. The page calls rebuild() on each layout; it places
 * the button and drops marks whose serial no longer matches. _shown and _shownSerial therefore
 * belong together, and _thinking allows one request at a time. The game is fetched through a hook
 * at each use, because the page replaces it.
 */
#include "screens/hint_control.h"

#include <QGraphicsObject>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include "async/launch.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "game/tolvan.h"
#include "kit/focus_ring.h"
#include "screens/game_buttons.h"
#include "screens/prompt_overlay.h"
#include "table/card_component.h"

namespace tolvan {

namespace {
const QColor kAmber(0xE0, 0xA8, 0x68);
}

// A ring in the table's amber around a card, just above the card itself: the
// cards that lie over it (its right-hand neighbours) stay whole, corner
// letters included. It follows the card wherever it moves and goes with it.
class HintMark : public QGraphicsObject {
 public:
  // The card must already be in a scene. The mark becomes a top-level item there, not a child of
  // the card, so it copies the card's geometry on each of the signals below.
  explicit HintMark(QGraphicsObject* card) : _card(card) {
    setAcceptedMouseButtons(Qt::NoButton);
    card->scene()->addItem(this);
    for (auto signal : {&QGraphicsObject::xChanged, &QGraphicsObject::yChanged, &QGraphicsObject::zChanged,
                        &QGraphicsObject::scaleChanged, &QGraphicsObject::rotationChanged}) {
      connect(card, signal, this, &HintMark::_follow);
    }
    connect(card, &QObject::destroyed, this, [this] { deleteLater(); });
    _follow();
  }
  QRectF boundingRect() const override { return _cardRect.adjusted(-8, -8, 8, 8); }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    const double radius = _cardRect.width() * 0.08;
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    QColor glow = kAmber;
    glow.setAlpha(90);
    p->setPen(QPen(glow, 9));
    p->drawRoundedRect(_cardRect.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    p->setPen(QPen(kAmber, 3.5));
    p->drawRoundedRect(_cardRect.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
  }

 private:
  void _follow() {
    if (!_card) return;
    // Must come before _cardRect changes, since boundingRect() is derived from it and the scene
    // would otherwise keep a stale area.
    prepareGeometryChange();
    _cardRect = _card->boundingRect();
    setTransform(_card->sceneTransform());
    // Half a step up: a card at 3 gets its mark at 3.5, still under a neighbour at 4.
    setZValue(_card->zValue() + 0.5);
  }

  QPointer<QGraphicsObject> _card;
  QRectF _cardRect;
};

namespace {

// The same ring around a panel's button.
class ButtonMark : public QWidget {
 public:
  // On the panel that holds the button's row, so the row does not clip it.
  explicit ButtonMark(QWidget* button, QWidget* panel) : QWidget(panel) {
    // The mark lies over the button, so clicks have to pass through to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("hintButtonMark");
    setGeometry(QRect(button->mapTo(panel, QPoint(0, 0)), button->size()).adjusted(-5, -5, 5, 5));
    show();
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kAmber, 3));
    // The inset is half the pen's width of 3, which keeps the whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
  }
};

// A light bulb, 22 px.
void paintBulb(QPainter& p, QPointF at, const QColor& color) {
  p.save();
  p.translate(at);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath bulb;
  bulb.moveTo(8, 15);
  bulb.cubicTo(8, 12, 4, 11, 4, 7.5);
  bulb.cubicTo(4, 3.5, 7.5, 1, 11, 1);
  bulb.cubicTo(14.5, 1, 18, 3.5, 18, 7.5);
  bulb.cubicTo(18, 11, 14, 12, 14, 15);
  bulb.closeSubpath();
  p.drawPath(bulb);
  p.drawLine(QPointF(8.5, 18), QPointF(13.5, 18));
  p.drawLine(QPointF(9.5, 21), QPointF(12.5, 21));
  p.restore();
}

}  // namespace

HintButton::HintButton(QWidget* parent) : QPushButton(parent) {
  setObjectName("hintButton");
  setCursor(Qt::PointingHandCursor);
  setFont(bodyFont(15));
  makeKeyboardFocusable(this);
  retitle();
}

void HintButton::retitle() {
  setText(S::of().hintSuggest());
  setToolTip(S::of().hintSuggest() + " (H)");
  setAccessibleName(S::of().hintSuggest());
  updateGeometry();
}

void HintButton::setCompact(bool compact) {
  if (compact == _compact) return;
  _compact = compact;
  updateGeometry();
  update();
}

QSize HintButton::sizeHint() const {
  if (_compact) return {48, 48};
  // Left margin, bulb, gap and right margin add 62 px to the word: a 60 px word gives 122.
  return {QFontMetrics(font()).horizontalAdvance(text()) + 14 + 22 + 8 + 18, 48};
}

void HintButton::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void HintButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, isDown() ? 140 : 89));
  p.drawRoundedRect(QRectF(rect()), 24, 24);
  const QColor text = isEnabled() ? QColor(0xF2, 0xEF, 0xE2) : QColor(0xA9, 0xAE, 0x92);
  paintBulb(p, QPointF(_compact ? 13 : 14, 13), isEnabled() ? kAmber : text);
  if (_compact) {
    paintFocusRing(p, this, QRectF(rect()), 24);
    return;
  }
  p.setPen(text);
  p.setFont(font());
  p.drawText(QRectF(14 + 22 + 8, 0, width() - 44 - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, this->text());
  paintFocusRing(p, this, QRectF(rect()), 24);
}

HintControl::HintControl(QWidget* page, Hooks hooks, AssetReader readModels)
    : QObject(page), _page(page), _hooks(std::move(hooks)), _service(uiExecutor(), std::move(readModels)) {
  _button = new HintButton(page);
  _button->hide();
  connect(_button, &QPushButton::clicked, this, [this] { suggest(); });
  auto* key = new QShortcut(QKeySequence(Qt::Key_H), page);
  key->setContext(Qt::WidgetWithChildrenShortcut);
  connect(key, &QShortcut::activated, this, [this] {
    // The shortcut belongs to the page and fires even while the button is hidden. suggest() does
    // not check whether the game is covered, so visibility decides here.
    if (_button->isVisible()) suggest();
  });
}

// A coroutine from suggest() may resume after this. It shares the _alive flag and reads it before
// touching the control.
HintControl::~HintControl() {
  *_alive = false;
  _clear();
}

// A hint is possible for a pending card play, or for an unanswered widow or discard prompt; other
// prompts have none. A finished match has no open question.
bool HintControl::_questionOpen() const {
  Tolvan* game = _hooks.game();
  if (!game || game->result() || !game->hintQuestion()) return false;
  if (game->playQuestionPending()) return true;
  const auto& prompt = game->prompt();
  return prompt && !prompt->answered() &&
         (prompt->kind() == PromptKind::takeWidow || prompt->kind() == PromptKind::discard);
}

void HintControl::rebuild(bool covered, int freeFrom, int freeTo) {
  Tolvan* game = _hooks.game();
  const bool open = _questionOpen();
  if (_shown && (!open || !game || game->questionSerial() != _shownSerial)) _clear();
  // The widow panel is built anew on a change of language: mark its button again.
  if (_shown && _shown->kind == HintKind::widow && !_buttonMark) _show(Hint(*_shown));
  const bool visible = open && !covered && GameSettings::instance().hintOn();
  _button->retitle();
  _button->setEnabled(!_thinking);
  // Full size first, so that sizeHint() measures the button with its word. With freeFrom 300 and
  // freeTo 400 there are 92 px, too few for a 122 px button, so it turns compact.
  _button->setCompact(false);
  _button->setCompact(freeTo - 8 - freeFrom < _button->sizeHint().width());
  _button->resize(_button->sizeHint());
  _button->move(freeTo - _button->width(), 12);
  _button->setVisible(visible);
  if (visible) _button->raise();
}

void HintControl::suggest() {
  Tolvan* game = _hooks.game();
  if (_thinking || !_questionOpen() || !GameSettings::instance().hintOn()) return;
  if (_shown && _shownSerial == game->questionSerial()) return;  // already marked
  // Reported only past the checks above, so pressing again while the answer is marked does not
  // count as another use.
  _hooks.used();
  _service.useWorker(_hooks.matchWorker());
  _thinking = true;
  _button->setEnabled(false);
  const int serial = game->questionSerial();
  const Json request = *game->hintQuestion();
  auto alive = _alive;
  // The lambda captures nothing: its closure is gone once suggest() returns, whereas parameters
  // are copied into the coroutine's frame and last across the wait.
  auto run = [](HintControl* self, Json request, int serial, std::shared_ptr<bool> alive) -> Task<> {
    Task<std::optional<Hint>> asked = self->_service.suggest(std::move(request));
    const std::optional<Hint> hint = co_await std::move(asked);
    // Checked before any use of self, which may have been destroyed during the wait.
    if (!*alive) co_return;
    // Released whether or not a hint came back, so the person can ask again after a failure.
    self->_thinking = false;
    self->_button->setEnabled(true);
    // Fetched again, as the game from before the wait may have been dropped or replaced.
    Tolvan* now = self->_hooks.game();
    // An answer to a question that is gone marks nothing.
    if (hint && now && now->questionSerial() == serial && self->_questionOpen()) {
      self->_shownSerial = serial;
      self->_show(*hint);
    }
  };
  launch(uiExecutor(), run(this, request, serial, alive));
}

// Takes its own copy of the hint, because _clear() resets _shown.
void HintControl::_show(Hint hint) {
  _clear();
  _shown = hint;
  Tolvan* game = _hooks.game();
  if (hint.kind == HintKind::widow) {
    const QString name = hint.take ? "widowTake" : "widowRefuse";
    for (QWidget* b : _page->findChildren<QWidget*>(name)) {
      QWidget* row = b->parentWidget();
      // The mark goes on the row's parent. If no matching button is visible, _buttonMark stays
      // null and the next rebuild() tries again.
      if (b->isVisible() && row && row->parentWidget()) _buttonMark = new ButtonMark(b, row->parentWidget());
    }
    return;
  }
  if (!game || !game->table()) return;
  for (Card card : hint.cards) {
    // A card without a component on the table is skipped; the others still get their rings.
    if (CardComponent* c = game->table()->componentFor(card)) _cardMarks.emplace_back(new HintMark(c));
  }
}

void HintControl::_clear() {
  _shown.reset();
  // The scene owns the marks and may have deleted some already; their QPointers then read null,
  // and deleting null does nothing.
  for (const QPointer<HintMark>& mark : _cardMarks) delete mark.data();
  _cardMarks.clear();
  if (_buttonMark) delete _buttonMark.data();
}

}  // namespace tolvan
