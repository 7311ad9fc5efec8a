/*
 * Keeps a queue of ready functions and a multimap of timers keyed by due time, and runs both on
 * the caller's thread against a plain counter as the clock.
 */
#include "async/manual_executor.h"

namespace tolvan {

void ManualExecutor::post(std::function<void()> fn) { _queue.push_back(std::move(fn)); }

TimerHandle ManualExecutor::postAfter(std::int64_t ms, std::function<void()> fn) {
  auto cancelled = std::make_shared<bool>(false);
  _timers.emplace(_now + (ms > 0 ? ms : 0), Timer{std::move(fn), cancelled});
  return TimerHandle(cancelled);
}

std::size_t ManualExecutor::runUntilIdle() {
  std::size_t ran = 0;
  while (!_queue.empty()) {
    auto fn = std::move(_queue.front());
    _queue.pop_front();
    fn();
    ++ran;
  }
  return ran;
}

void ManualExecutor::advance(std::int64_t ms) {
  const std::int64_t until = _now + ms;
  runUntilIdle();
  while (!_timers.empty() && _timers.begin()->first <= until) {
    auto it = _timers.begin();
    // The clock shows the timer's own due time while it runs, so a postAfter(5) made from a timer
    // due at 10 lands at 15 and fires in this same call when until is 15 or later.
    _now = it->first;
    Timer timer = std::move(it->second);
    _timers.erase(it);
    if (!*timer.cancelled) timer.fn();
    runUntilIdle();
  }
  _now = until;
}

void ManualExecutor::runAll() {
  runUntilIdle();
  while (!_timers.empty()) {
    advance(_timers.begin()->first - _now);
  }
}

std::size_t ManualExecutor::pendingTimers() const {
  std::size_t n = 0;
  for (const auto& [at, timer] : _timers) n += *timer.cancelled ? 0 : 1;
  return n;
}

}  // namespace tolvan
