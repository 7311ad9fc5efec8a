// Completion<T>: a one-shot value that something else fulfils later (a button,
// a timer, a network frame, an animation's end). Copies share one state: the
// producer keeps one and calls complete() or fail() exactly once; one awaiter
// awaits another. The awaiter is resumed through the executor, never inside
// the caller of complete(); awaiting a completion that is already done
// continues at once without yielding.
#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "async/executor.h"

namespace tolvan {

namespace detail {

template <class T>
struct CompletionValue {
  std::optional<T> value;
  T get() const { return *value; }
};

template <>
struct CompletionValue<void> {
  void get() const {}
};

}  // namespace detail

template <class T = void>
class Completion {
  struct State : detail::CompletionValue<T> {
    explicit State(Executor& ex) : executor(&ex) {}
    Executor* executor;
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
  };

 public:
  explicit Completion(Executor& executor) : _state(std::make_shared<State>(executor)) {}

  bool isDone() const { return _state->done; }

  // The settled value, read without awaiting; throws the failure, or
  // std::logic_error while nothing has settled.
  T result() const {
    if (!_state->done) throw std::logic_error("completion not settled");
    if (_state->error) std::rethrow_exception(_state->error);
    return _state->get();
  }

  template <class U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) {
    _settle();
    _state->value.emplace(std::move(value));
    _wake();
  }

  template <class U = T>
    requires std::is_void_v<U>
  void complete() {
    _settle();
    _wake();
  }

  void fail(std::exception_ptr error) {
    _settle();
    _state->error = std::move(error);
    _wake();
  }

  template <class E>
  void fail(E error) {
    fail(std::make_exception_ptr(std::move(error)));
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) {
      assert(!state->waiter && "a completion has one awaiter");
      state->waiter = waiter;
    }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      return state->get();
    }
  };

  Awaiter operator co_await() const noexcept { return Awaiter{_state}; }

 private:
  void _settle() {
    if (_state->done) throw std::logic_error("completion settled twice");
    _state->done = true;
  }

  void _wake() {
    if (auto waiter = std::exchange(_state->waiter, {})) {
      _state->executor->post([waiter] { waiter.resume(); });
    }
  }

  std::shared_ptr<State> _state;
};

}  // namespace tolvan
