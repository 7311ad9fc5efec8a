// Starting tasks from ordinary code, and pauses that yield to the loop.
#pragma once

#include <cstdint>
#include <exception>

#include "async/completion.h"
#include "async/executor.h"
#include "async/task.h"

namespace tolvan {

namespace detail {

// A coroutine that starts at once and frees itself when done.
struct Detached {
  struct promise_type {
    static void* operator new(std::size_t size) { return allocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { releaseFrame(frame, size); }
    Detached get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
};

template <class T>
Detached runDetached(Task<T> task, Completion<T> done) {
  std::exception_ptr error;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      done.complete();
    } else {
      done.complete(co_await std::move(task));
    }
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  done.fail(error);
}

}  // namespace detail

// Starts task now, on the caller's stack up to its first real suspension; its
// result or error arrives in the returned completion.
template <class T>
Completion<T> launch(Executor& executor, Task<T> task) {
  Completion<T> done(executor);
  detail::runDetached(std::move(task), done);
  return done;
}

// A pause of ms milliseconds on the executor's clock. A pause of zero or less is
// ready at once and does not yield, so replays with every pause at zero run
// straight through.
struct Pause {
  Executor& executor;
  std::int64_t ms;

  bool await_ready() const noexcept { return ms <= 0; }
  void await_suspend(std::coroutine_handle<> waiter) const {
    executor.postAfter(ms, [waiter] { waiter.resume(); });
  }
  void await_resume() const noexcept {}
};

inline Pause pause(Executor& executor, std::int64_t ms) { return Pause{executor, ms}; }

}  // namespace tolvan
