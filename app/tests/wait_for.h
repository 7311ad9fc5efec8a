// The one wait of the widget and game tests: the event loop runs until a
// condition holds or the time runs out.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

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

}  // namespace tolvan::testing
