// A plain event loop for command-line programs and the server's helpers: real
// time, and post() may be called from any thread (the neural worker hands its
// answers back this way).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "async/completion.h"
#include "async/executor.h"
#include "async/launch.h"

namespace tolvan {

class RunLoop : public Executor {
 public:
  void post(std::function<void()> fn) override;
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override;
  std::int64_t nowMs() const override;

  // Runs the loop until done is settled.
  template <class T>
  T run(Task<T> task) {
    Completion<T> done = launch(*this, std::move(task));
    _runUntil([&] { return done.isDone(); });
    return done.result();
  }

 private:
  struct Timer {
    std::function<void()> fn;
    std::shared_ptr<bool> cancelled;
  };
  void _runUntil(const std::function<bool()>& finished);

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _queue;
  std::multimap<std::int64_t, Timer> _timers;
};

}  // namespace tolvan
