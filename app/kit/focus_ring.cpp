/*
 * Draws the ring around the focused control and decides when it stays hidden. A dynamic property
 * on the widget marks a quiet focus: giveQuietFocus sets it, paintFocusRing draws nothing while it
 * is set, and an event filter clears it. The other functions deal with activation keys, screen
 * shortcuts and moving the focus round a list.
 */
#include "kit/focus_ring.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QWidget>

#include "kit/game_skin.h"

namespace tolvan {

namespace {

constexpr const char* kQuiet = "tolvanQuietFocus";

// Ends a quiet focus at the first key or when the focus leaves.
class QuietFocusEnd : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool focusEvent = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    const auto reason = focusEvent ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    // A focus-in for another reason does not count, or the setFocus call in giveQuietFocus would
    // end the quiet focus it has just begun.
    const bool byTab = event->type() == QEvent::FocusIn &&
                       (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    // Another window coming up front (or a popup) takes nothing from the quiet focus.
    const bool leaves = event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason &&
                        reason != Qt::PopupFocusReason;
    if (byTab || leaves || event->type() == QEvent::KeyPress) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->property(kQuiet).toBool()) {
        widget->setProperty(kQuiet, false);
        widget->update();
      }
    }
    // The key is only observed here and still reaches the widget, so the Return that ends the
    // quiet focus also presses the control.
    return false;
  }
};

}  // namespace

void giveQuietFocus(QWidget* widget) {
  if (!widget->findChild<QuietFocusEnd*>(QString(), Qt::FindDirectChildrenOnly)) {
    widget->installEventFilter(new QuietFocusEnd(widget));
  }
  // Set before the focus moves, so that a repaint caused by the move already finds it. The update
  // below covers a widget that had the focus before and gets no focus event.
  widget->setProperty(kQuiet, true);
  widget->setFocus(Qt::OtherFocusReason);
  widget->update();
}

void addScreenKey(QWidget* screen, const QKeySequence& key, std::function<void()> action) {
  auto* shortcut = new QShortcut(key, screen);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, screen, std::move(action));
}

QString withKey(const QString& label, const QKeySequence& key) {
  return label + " (" + key.toString(QKeySequence::NativeText) + ")";
}

void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& box, double radius, bool onLight) {
  if (!widget->hasFocus() || widget->property(kQuiet).toBool()) return;
  constexpr double kWidth = 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The caller may have painted a faded face; the ring is drawn at full strength, and restore()
  // gives the caller's opacity back.
  p.setOpacity(1);
  const GameSkin& skin = GameSkin::of(widget);
  p.setPen(QPen(onLight ? skin.accentDark : skin.textColor, kWidth));
  p.setBrush(Qt::NoBrush);
  const QRectF ring = box.adjusted(kWidth / 2, kWidth / 2, -kWidth / 2, -kWidth / 2);
  p.drawRoundedRect(ring, radius, radius);
  p.restore();
}

bool isActivationKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

void makeKeyboardFocusable(QWidget* widget) { widget->setFocusPolicy(Qt::TabFocus); }

QWidget* cycleFocus(const std::vector<QWidget*>& widgets, bool next) {
  if (widgets.empty()) return nullptr;
  const auto at = std::find(widgets.begin(), widgets.end(), QApplication::focusWidget());
  const int n = static_cast<int>(widgets.size());
  // With the focus outside the list, the start lies just off one end: -1 leads to the first
  // widget, n to the last.
  int i = at == widgets.end() ? (next ? -1 : n) : static_cast<int>(at - widgets.begin());
  // The remainder of a negative number is negative in C++, so n is added. With three widgets,
  // going back from 0 gives -1, then 2.
  i = ((next ? i + 1 : i - 1) % n + n) % n;
  QWidget* w = widgets[static_cast<std::size_t>(i)];
  // The Tab reason also ends a quiet focus, so the ring shows on the widget reached.
  w->setFocus(Qt::TabFocusReason);
  return w;
}

}  // namespace tolvan
