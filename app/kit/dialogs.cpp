/*
 * Shows dialogs as child widgets laid over the window instead of as windows of their own.
 * showSkinnedDialog has the panel built first, wraps it in a route that disables its siblings and
 * draws a blurred picture of the window, then waits for the one value the route delivers on
 * closing. The confirmation and the notice are thin layers over that call. Heights flow from the
 * content upwards: the panel adds up its column for a given width, and the route caps the sum to
 * the window. Buttons know nothing of the route; they call a closer.
 */
#include "kit/dialogs.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/launch.h"
#include "core/qt_executor.h"
#include "core/table_strings.h"
#include "kit/buttons.h"
#include "kit/dialog_scrim.h"
#include "kit/focus_ring.h"
#include "kit/game_skin.h"

namespace tolvan {
namespace {

constexpr int kPanelMaxWidth = 420;
constexpr int kSideGap = 28;
constexpr int kTopGap = 40;
constexpr int kPadding = 24;

// Wrapped text has no single height, so the widget, then its layout, is asked for the height at
// this width. The size hint comes last because it may belong to a different width.
int heightFor(QWidget* w, int width) {
  if (w->hasHeightForWidth()) return w->heightForWidth(width);
  if (w->layout() && w->layout()->hasHeightForWidth()) return w->layout()->totalHeightForWidth(width);
  return w->sizeHint().height();
}

}  // namespace

// The order of the steps matters: the old focus is noted and the window pictured before the route
// changes either of them.
DialogRoute::DialogRoute(QWidget* window, QWidget* panel, Completion<std::optional<int>> result)
    : QWidget(window), _panel(panel), _result(std::move(result)) {
  setObjectName("DialogRoute");
  // Read before the siblings are disabled, because disabling the widget that has the keyboard
  // takes the keyboard from it.
  _focusBefore = QApplication::focusWidget();
  _takeScrim();
  setGeometry(window->rect());
  panel->setParent(this);
  // A child widget does not follow its parent's size by itself, so the route watches the window
  // for resizes.
  window->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  // Modal: what lies under the dialog (the screens, an earlier dialog) takes no
  // input until it closes.
  for (QWidget* sibling : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Widgets that were already disabled are left out, so close() enables no more than this route
    // disabled. With a second dialog over a first, the second disables the first route alone;
    // closing it leaves the screens disabled until the first closes too.
    if (sibling == this || !sibling->isEnabled()) continue;
    sibling->setEnabled(false);
    _disabled.append(sibling);
  }
  _placePanel();
  show();
  raise();
  // With the keyboard on the route, Escape works at once, before a button has been reached by Tab.
  setFocus();
}

// Qt moves a raised widget to the end of its parent's children, so the search from the back meets
// the top route first. A closed route stays a child until its deferred deletion, hence the check
// of _closed.
DialogRoute* DialogRoute::openOver(QWidget* window) {
  const auto routes = window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly);
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    if (!(*it)->_closed) return *it;
  }
  return nullptr;
}

// A visible route is hidden for the grab. Otherwise the dialog and its old backdrop would be in
// the new picture, blurred and darkened a second time.
void DialogRoute::_takeScrim() {
  QWidget* window = parentWidget();
  const bool wasVisible = isVisible();
  if (wasVisible) setVisible(false);
  _scrim = makeScrim(window->grab().toImage());
  if (wasVisible) setVisible(true);
}

// In a window of 400 x 700 the width is min(420, 400 - 56) = 344, the left edge (400 - 344) / 2 =
// 28, and the height at most 700 - 80 = 620. A window narrower than the gaps makes w negative, and
// the lower bound of 1 keeps the geometry valid.
void DialogRoute::_placePanel() {
  const int w = std::min(kPanelMaxWidth, width() - 2 * kSideGap);
  const int h = std::min(heightFor(_panel, w), height() - 2 * kTopGap);
  _panel->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(w, 1), std::max(h, 1));
}

// The first call wins: later ones return at once, so the result is completed a single time even if
// a button and Escape both ask. An empty value means dismissed.
void DialogRoute::close(std::optional<int> value) {
  if (_closed) return;
  _closed = true;
  hide();
  parentWidget()->removeEventFilter(this);
  // This comes before the focus is handed back, since the test below turns down a disabled widget.
  // The entries are guarded pointers because a sibling may be deleted while the dialog is open.
  for (const QPointer<QWidget>& w : _disabled) {
    if (w) w->setEnabled(true);
  }
  // The keyboard goes back where it was, or to the window, whose top screen
  // takes it: never left on the closed dialog.
  if (_focusBefore && _focusBefore->isEnabled() && _focusBefore->isVisible()) {
    _focusBefore->setFocus(Qt::OtherFocusReason);
  } else if (hasFocus() || isAncestorOf(QApplication::focusWidget())) {
    parentWidget()->setFocus(Qt::OtherFocusReason);
  }
  _result.complete(value);
  // Deletion waits for the event loop, because close() is often called from a handler of the route
  // itself or of a button inside it, which still has to return.
  deleteLater();
}

// The new geometry leads to resizeEvent, which centres the panel again. Returning false lets the
// window handle the event as well.
bool DialogRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    _takeScrim();
  }
  return false;
}

void DialogRoute::resizeEvent(QResizeEvent*) { _placePanel(); }

void DialogRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture is stretched to the route's rectangle whatever its size in pixels, so the scaling
  // has to be smooth.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_scrim.isNull()) {
    // Without a picture the cover alone remains: 0.42 x 255 is about 107.
    p.fillRect(rect(), QColor(0, 0, 0, 107));
  } else {
    p.drawImage(rect(), _scrim);
  }
}

// A tap that misses the panel closes the dialog; one on the panel's text, which
// takes no input itself and passes the press up, does not.
void DialogRoute::mousePressEvent(QMouseEvent* event) {
  // Both the position and the panel's geometry are in the route's coordinates, so nothing needs
  // mapping.
  if (!_panel->geometry().contains(event->position().toPoint())) close(std::nullopt);
}

// Also receives the keys that a focused button did not use, as Qt passes ignored key events up to
// the parent.
void DialogRoute::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    close(std::nullopt);
    return;
  }
  QWidget::keyPressEvent(event);
}

// The panel's buttons need a closer before the route exists, and the route needs the finished
// panel. The shared pointer breaks the circle: it is empty while builder runs and filled right
// after. A closer called too early, or after the route is deleted, does nothing.
Task<std::optional<int>> showSkinnedDialog(QWidget* context, std::function<QWidget*(DialogCloser)> builder) {
  Completion<std::optional<int>> result(uiExecutor());
  auto route = std::make_shared<QPointer<DialogRoute>>();
  QWidget* panel = builder([route](int value) {
    if (*route) (*route)->close(value);
  });
  *route = new DialogRoute(context->window(), panel, result);
  co_return co_await result;
}

// The strings are taken by value and so live in the coroutine's frame, which lets the builder
// refer to them until the answer is in.
Task<bool> showAppConfirm(QWidget* context, QString title, QString message, QString confirm) {
  const GameSkin& skin = GameSkin::of(context);
  Task<std::optional<int>> dialog = showSkinnedDialog(context, [&](DialogCloser close) {
    auto* ok = new PillButton(confirm, [close] { close(1); }, /*destructive=*/true);
    auto* cancel = new TextButton(tr8(TableStrings::of().cancel), skin.mutedColor, [close] { close(0); });
    return new DialogPanel(title, new DialogMessage(message), {ok, cancel});
  });
  const auto answer = co_await std::move(dialog);
  // Agreement is 1 and the cancel button gives 0. An empty optional is not equal to 1, so a
  // dismissal also yields false.
  co_return answer == 1;
}

Task<void> showAppInfo(QWidget* context, QString title, QString message) {
  Task<std::optional<int>> dialog = showSkinnedDialog(context, [&](DialogCloser close) {
    auto* ok = new PillButton(tr8(TableStrings::of().ok), [close] { close(1); });
    return new DialogPanel(title, new DialogMessage(message), {ok});
  });
  // The value is dropped: the button and a dismissal end the notice alike.
  co_await std::move(dialog);
}

DialogPanel::DialogPanel(const QString& title, QWidget* content, const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName("DialogPanel");
  // A panel built without a parent has no AppSkin above it yet, so the lookup here falls back to
  // the app's own skin. paintEvent looks it up again later.
  const GameSkin& skin = GameSkin::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  // Gaps are added as spacer items, which heightForWidth counts; a layout spacing would be missing
  // from its sum.
  column->setSpacing(0);
  if (!title.isEmpty()) {
    auto* heading = new QLabel(title);
    heading->setFont(skin.title(22, QFont::Black));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setStyleSheet(QString("color: %1; background: transparent;").arg(skin.accent.name()));
    column->addWidget(heading);
    column->addSpacing(16);
  }
  auto* scroll = new QScrollArea;
  scroll->setFocusPolicy(Qt::NoFocus);  // the message is no stop of its own for Tab
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }");
  content->setAttribute(Qt::WA_TranslucentBackground);
  scroll->setWidget(content);
  // The stretch makes the scroll area take up the difference when the route caps the height, so
  // the message scrolls while title and buttons stay in view.
  column->addWidget(scroll, 1);
  if (!actions.isEmpty()) column->addSpacing(18);
  for (int i = 0; i < actions.size(); ++i) {
    if (i > 0) column->addSpacing(6);
    column->addWidget(actions[i]);
  }
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(32);
  shadow->setOffset(0, 10);
  shadow->setColor(QColor(0, 0, 0, 150));
  setGraphicsEffect(shadow);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The scroll area asks for little; the route sizes the panel from the content.
  _contentHeight = [content](int width) { return heightFor(content, width); };
}

bool DialogPanel::hasHeightForWidth() const { return true; }

// Must mirror the constructor's column. At a width of 344 the items are measured at 344 - 48 =
// 296. A titled confirmation starts from 48 of padding, 16 under the title, 18 above the buttons
// and 6 between them, 88 in all, and the heights of the widgets are added to that.
int DialogPanel::heightForWidth(int width) const {
  int h = 2 * kPadding;
  auto* column = static_cast<QVBoxLayout*>(layout());
  for (int i = 0; i < column->count(); ++i) {
    QLayoutItem* item = column->itemAt(i);
    if (item->spacerItem()) {
      h += item->sizeHint().height();
    } else if (qobject_cast<QScrollArea*>(item->widget())) {
      h += _contentHeight(width - 2 * kPadding);
    } else if (item->widget()) {
      h += item->hasHeightForWidth() ? item->heightForWidth(width - 2 * kPadding) : item->sizeHint().height();
    }
  }
  return h;
}

void DialogPanel::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(skin.lineColor, 1.5));
  p.setBrush(skin.dialogColor);
  // The inset is half the pen's width; without it the outer half of the border would be cut off at
  // the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 20, 20);
}

DialogMessage::DialogMessage(const QString& text, QWidget* parent) : QLabel(parent) {
  const GameSkin& skin = GameSkin::of(this);
  setTextFormat(Qt::RichText);
  // The line height needs rich text, so the message is escaped first and a character such as <
  // shows as itself.
  setText(QString("<div style=\"line-height:135%;\">%1</div>").arg(text.toHtmlEscaped()));
  setFont(skin.body(15));
  setWordWrap(true);
  setAlignment(Qt::AlignCenter);
  setStyleSheet(QString("color: %1; background: transparent;").arg(skin.mutedColor.name()));
}

// Text button.

TextButton::TextButton(QString label, QColor color, std::function<void()> action, QWidget* parent)
    : QWidget(parent), _label(std::move(label)), _color(color), _action(std::move(action)) {
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  setAccessibleName(_label);
  setFixedHeight(40);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measured with the same font that paintEvent uses, plus 12 px on either side.
QSize TextButton::sizeHint() const {
  return {QFontMetrics(GameSkin::of(this).body(15, QFont::DemiBold)).horizontalAdvance(_label) + 24, 40};
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (_hover) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
  }
  p.setFont(GameSkin::of(this).body(15, QFont::DemiBold));
  p.setPen(_color);
  p.drawText(rect(), Qt::AlignCenter, _label);
  paintFocusRing(p, this, QRectF(rect()), 10);
}

void TextButton::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event)) {
    _action();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Acts on release and only with the pointer still inside, so sliding off before letting go cancels
// the click.
void TextButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _action();
}

void TextButton::enterEvent(QEnterEvent*) {
  _hover = true;
  update();
}

void TextButton::leaveEvent(QEvent*) {
  _hover = false;
  update();
}

}  // namespace tolvan
