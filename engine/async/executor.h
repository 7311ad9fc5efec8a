// The event loop as the engine sees it: run a function soon, or after a delay.
// The app and the server put one over their own loops; tests use ManualExecutor
// with virtual time; command-line tools use RunLoop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tolvan {

// A handle to a delayed function; cancel() makes sure it never runs.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<bool> cancelled) : _cancelled(std::move(cancelled)) {}

  void cancel() {
    if (_cancelled) *_cancelled = true;
  }

 private:
  std::shared_ptr<bool> _cancelled;
};

class Executor {
 public:
  virtual ~Executor() = default;

  // Runs fn on the loop's thread after the current step has returned.
  virtual void post(std::function<void()> fn) = 0;

  // Runs fn after ms milliseconds unless the returned handle is cancelled first.
  virtual TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) = 0;

  // Milliseconds on the loop's clock (virtual for ManualExecutor).
  virtual std::int64_t nowMs() const = 0;
};

}  // namespace tolvan
