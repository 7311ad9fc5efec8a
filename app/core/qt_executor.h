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

 private:
  QElapsedTimer _clock;
  std::int64_t _offsetMs = 0;
};

// The executor of the UI thread; created on first use.
QtExecutor& uiExecutor();

}  // namespace tolvan
