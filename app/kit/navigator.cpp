/*
 * Keeps screens as child widgets stacked over one another and ties each to a completion that its
 * closing fulfils. A push adds an entry, shows the page and awaits the completion; pop removes the
 * entry, brings back the page below, starts the exit animation and completes with the result. The
 * named variants build the page from a registered factory and then take the same path. A closed
 * page leaves the stack at once but lives on as a widget until its animation ends.
 */
#include "kit/navigator.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "core/crash_reporter.h"
#include "core/qt_executor.h"

namespace tolvan {

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
  setObjectName("Navigator");
  setFocusPolicy(Qt::StrongFocus);
}

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* n = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return n;
  }
  return nullptr;
}

void Navigator::addRoute(const QString& name, RouteFactory factory) { _routes[name] = std::move(factory); }

// The name must be registered already: at() throws for an unknown one. The factory receives an
// empty argument.
void Navigator::setRoot(const QString& name) {
  QWidget* page = _routes.at(name)({});
  _pushEntry(page, Transition::none);
}

bool Navigator::contains(const QWidget* page) const {
  return std::any_of(_stack.begin(), _stack.end(), [page](const Entry& e) { return e.page == page; });
}

Completion<QVariant> Navigator::_pushEntry(QWidget* page, Transition transition) {
  Completion<QVariant> done(uiExecutor());
  page->setParent(this);
  page->setGeometry(rect());
  // The entry keeps one copy of done for pop to complete, while push awaits the returned one.
  _stack.push_back({page, transition, done});
  page->show();
  page->raise();
  page->setFocus();
  _animateIn(page, transition);
  emit topChanged();
  return done;
}

Task<QVariant> Navigator::push(QWidget* page, Transition transition) {
  Completion<QVariant> done = _pushEntry(page, transition);
  co_return co_await done;
}

// The parameters are taken by value so that the coroutine's frame holds them across the wait. An
// unknown name gives an empty QVariant, just like a screen closed without a result.
Task<QVariant> Navigator::pushNamed(QString name, std::any argument) {
  const auto it = _routes.find(name);
  if (it == _routes.end()) co_return QVariant();
  if (CrashReporter* reporter = CrashReporter::current()) reporter->addBreadcrumb({"navigation", name});
  Task<QVariant> pushed = push(it->second(argument));
  co_return co_await std::move(pushed);
}

void Navigator::pop(QWidget* page, const QVariant& result) {
  // Ignores the root and any page that isn't on top, so a second pop of the same page does nothing
  // and its result is delivered once.
  if (_stack.size() < 2 || _stack.back().page != page) return;
  Entry entry = _stack.back();
  _stack.pop_back();
  QWidget* below = _stack.back().page;
  below->show();
  below->setFocus();
  _animateOut(entry.page, entry.transition);
  emit topChanged();
  // Comes last, when the stack no longer holds the page and top() is already the screen below.
  entry.done.complete(result);
}

// Each screen closed here completes with an empty QVariant, from the top down.
void Navigator::popUntilRoot() {
  while (_stack.size() > 1) pop(_stack.back().page);
}

Task<QVariant> Navigator::replaceAboveRoot(QString name, std::any argument) {
  // Runs before the name is looked up, so the screens above the root close even if the name is
  // unknown.
  popUntilRoot();
  Task<QVariant> pushed = pushNamed(std::move(name), std::move(argument));
  co_return co_await std::move(pushed);
}

void Navigator::back() {
  QWidget* page = top();
  if (!page) return;
  // The cast goes across from QWidget to an unrelated base, which needs dynamic_cast. The root's
  // handler is asked too; if it declines, pop leaves the root open.
  if (auto* handler = dynamic_cast<BackHandler*>(page); handler && handler->handleBack()) return;
  pop(page);
}

void Navigator::resizeEvent(QResizeEvent*) {
  for (const Entry& e : _stack) e.page->setGeometry(rect());
}

void Navigator::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    back();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The standard transition slides the new screen in a quarter of the width and
// fades it in; the in-game menu slides in from the left edge.
void Navigator::_animateIn(QWidget* page, Transition transition) {
  if (transition == Transition::none) return;
  const bool slide = transition == Transition::slideFromLeft;
  auto* group = new QParallelAnimationGroup(page);
  auto* move = new QPropertyAnimation(page, "pos");
  move->setDuration(slide ? kSlideInMs : kStandardInMs);
  // In an 800 px wide navigator the standard transition starts at x = 200 and the slide at x =
  // -800.
  move->setStartValue(slide ? QPoint(-width(), 0) : QPoint(width() / 4, 0));
  move->setEndValue(QPoint(0, 0));
  move->setEasingCurve(QEasingCurve::OutCubic);
  group->addAnimation(move);
  if (!slide) {
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setDuration(kStandardInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    group->addAnimation(fade);
    // Removing the effect also deletes it, and the page goes back to painting directly instead of
    // through an offscreen image.
    connect(group, &QAbstractAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  }
  page->move(move->startValue().toPoint());
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::_animateOut(QWidget* page, Transition transition) {
  page->raise();
  if (transition == Transition::none) {
    page->hide();
    page->deleteLater();
    return;
  }
  const bool slide = transition == Transition::slideFromLeft;
  auto* group = new QParallelAnimationGroup(page);
  auto* move = new QPropertyAnimation(page, "pos");
  move->setDuration(slide ? kSlideOutMs : kStandardOutMs);
  // Starting from the current position lets a page closed during its entrance leave from where it
  // is.
  move->setStartValue(page->pos());
  move->setEndValue(slide ? QPoint(-width(), 0) : QPoint(width() / 4, 0));
  move->setEasingCurve(QEasingCurve::InCubic);
  group->addAnimation(move);
  if (!slide) {
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity");
    fade->setDuration(kStandardOutMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    group->addAnimation(fade);
  }
  // Clicks during the exit go to the screen below instead of the one already closed.
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(group, &QAbstractAnimation::finished, page, [page] {
    page->hide();
    // Deferred deletion, since the close may have been asked for by one of the page's own
    // handlers.
    page->deleteLater();
  });
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tolvan
