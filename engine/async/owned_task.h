// A task started at once whose frame belongs to one owner: destroying the
// OwnedTask destroys the coroutine wherever it waits, so nothing of an object
// that is gone ever resumes. A task that ends with an exception is logged on
// standard error, as the programs log; being destroyed while it waits is the
// expected stop and says nothing.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "async/task.h"

namespace tolvan {

// Writes one line on standard error for a task that failed with nobody to tell.
void logTaskFailure(const char* what);

class OwnedTask {
 public:
  OwnedTask() = default;
  explicit OwnedTask(Task<> task) : _handle(_run(std::move(task)).handle) {}
  OwnedTask(OwnedTask&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  OwnedTask& operator=(OwnedTask&& other) noexcept {
    if (this != &other) {
      reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  OwnedTask(const OwnedTask&) = delete;
  OwnedTask& operator=(const OwnedTask&) = delete;
  ~OwnedTask() { reset(); }

  explicit operator bool() const { return static_cast<bool>(_handle); }
  bool done() const { return _handle && _handle.done(); }
  void reset() {
    if (_handle) std::exchange(_handle, {}).destroy();
  }

 private:
  struct Root {
    struct promise_type {
      Root get_return_object() { return Root{std::coroutine_handle<promise_type>::from_promise(*this)}; }
      std::suspend_never initial_suspend() noexcept { return {}; }
      // Stays suspended at its end so the owner can always destroy it.
      std::suspend_always final_suspend() noexcept { return {}; }
      void return_void() noexcept {}
      void unhandled_exception() noexcept {}
    };
    std::coroutine_handle<promise_type> handle;
  };

  static Root _run(Task<> task) {
    try {
      co_await std::move(task);
    } catch (const std::exception& e) {
      logTaskFailure(e.what());
    } catch (...) {
      logTaskFailure("an exception of unknown type");
    }
  }

  std::coroutine_handle<> _handle;
};

}  // namespace tolvan
