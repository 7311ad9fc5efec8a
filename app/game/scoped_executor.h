// An executor that forwards to another until it is closed, then drops every
// step and timer still on its way. A game object runs all its waits through
// one, so nothing resumes a coroutine of a game that is already gone.
#pragma once

#include <memory>

#include "async/executor.h"

namespace tolvan {

class ScopedExecutor : public Executor {
 public:
  explicit ScopedExecutor(Executor& inner) : _inner(inner) {}
  ~ScopedExecutor() override { close(); }

  void close() { *_open = false; }

  void post(std::function<void()> fn) override {
    _inner.post([open = _open, fn = std::move(fn)] {
      if (*open) fn();
    });
  }
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override {
    return _inner.postAfter(ms, [open = _open, fn = std::move(fn)] {
      if (*open) fn();
    });
  }
  std::int64_t nowMs() const override { return _inner.nowMs(); }

 private:
  Executor& _inner;
  std::shared_ptr<bool> _open = std::make_shared<bool>(true);
};

}  // namespace tolvan
