/*
 * Queues callbacks on the application's event loop and keeps a millisecond clock that can be held
 * or moved forward independently of the timers.
 */
#include "core/qt_executor.h"

#include <QCoreApplication>
#include <QTimer>

namespace tolvan {

QtExecutor::QtExecutor() { _clock.start(); }

void QtExecutor::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

TimerHandle QtExecutor::postAfter(std::int64_t ms, std::function<void()> fn) {
  auto cancelled = std::make_shared<bool>(false);
  QTimer::singleShot(static_cast<int>(std::max<std::int64_t>(ms, 0)), QCoreApplication::instance(),
                     [cancelled, fn = std::move(fn)] {
                       // The flag is shared with the returned handle and is set before fn runs, so
                       // the handle already reads as done inside it.
                       if (!*cancelled) {
                         *cancelled = true;
                         fn();
                       }
                     });
  return TimerHandle(cancelled);
}

std::int64_t QtExecutor::nowMs() const { return (_heldAt >= 0 ? _heldAt : _clock.elapsed()) + _offsetMs; }

void QtExecutor::holdClock(bool held) {
  if (held == (_heldAt >= 0)) return;
  if (held) {
    _heldAt = _clock.elapsed();
  } else {
    // Held at 1000 and released at 1600, the offset drops by 600, so nowMs continues from 1000.
    _offsetMs -= _clock.elapsed() - _heldAt;  // the clock goes on from where it stood
    _heldAt = -1;
  }
}

QtExecutor& uiExecutor() {
  static QtExecutor executor;
  return executor;
}

}  // namespace tolvan
