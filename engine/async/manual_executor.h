// An executor with virtual time for tests: nothing runs until the test says so,
// and a five-second time-out passes in microseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "async/completion.h"
#include "async/executor.h"
#include "async/launch.h"

namespace tolvan {

class ManualExecutor : public Executor {
 public:
  void post(std::function<void()> fn) override;
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override;
  std::int64_t nowMs() const override { return _now; }

  // Runs posted functions until none is left; timers do not fire. Returns how many ran.
  std::size_t runUntilIdle();
  // Moves the clock forward by ms, firing due timers in time order and running
  // everything they post.
  void advance(std::int64_t ms);
  // Runs until idle, then jumps to the next timer, until nothing is pending.
  void runAll();

  bool idle() const { return _queue.empty(); }
  std::size_t pendingTimers() const;

 private:
  struct Timer {
    std::function<void()> fn;
    std::shared_ptr<bool> cancelled;
  };
  std::deque<std::function<void()>> _queue;
  std::multimap<std::int64_t, Timer> _timers;
  std::int64_t _now = 0;
};

// Runs a task to its end on a manual executor, jumping over every pause, and
// returns its value or throws its error.
template <class T>
T runToEnd(ManualExecutor& executor, Task<T> task) {
  Completion<T> done = launch(executor, std::move(task));
  executor.runAll();
  return done.result();
}

}  // namespace tolvan
