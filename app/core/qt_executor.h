// The engine's Executor over the Qt event loop of the UI thread. Everything the
// app awaits (dialogs, animations, timers) resumes through it.
#pragma once

#include <QElapsedTimer>

#include "async/executor.h"

namespace tolvan {

class QtExecutor : public Executor {
 public:
  QtExecutor();
  void post(std::function<void()> fn) override;
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override;
  std::int64_t nowMs() const override;

  // Moves this loop's clock forward without waiting. Widget tests use it to
  // pass the buttons' guard delay without sleeping; timers are not affected.
  void advanceClock(std::int64_t ms) { _offsetMs += ms; }
  // Stops the clock's own running, so that a test which checks what happens
  // within a delay does not race the wall clock on a busy machine; only
  // advanceClock moves it then. Timers are not affected.
  void holdClock(bool held);

 private:
  QElapsedTimer _clock;
  std::int64_t _offsetMs = 0;
  std::int64_t _heldAt = -1;  // the clock's reading while held
};

// The executor of the UI thread; created on first use.
QtExecutor& uiExecutor();

}  // namespace tolvan
