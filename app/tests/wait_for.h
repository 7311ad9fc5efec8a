// The one wait of the widget and game tests: the event loop runs until a
// condition holds or the time runs out; and the proof that what a step posted
// to the UI executor has run.
#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "core/qt_executor.h"

namespace tolvan::testing {

// Runs the event loop until done() holds or limitMs of real time pass; a
// test asserts on the result, and only a failing test waits it out.
inline bool waitFor(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return true;
}

// Runs the event loop until a step posted to the UI executor now has run, so
// every step posted before it has run too: what a tap or key would have set off
// through the executor (a completion resuming its awaiter) has happened by then.
// A test that checks something did not happen asserts on this, not on a sleep.
inline bool runPosted() {
  auto reached = std::make_shared<bool>(false);
  uiExecutor().post([reached] { *reached = true; });
  return waitFor([&] { return *reached; });
}

}  // namespace tolvan::testing
