/*
 * Runs posted functions and due timers one by one on the thread inside _runUntil, while post and
 * postAfter add work under _mutex and wake it through _wake. Ready functions go ahead of timers,
 * and finished is asked again after each one.
 */
#include "async/run_loop.h"

#include <chrono>

namespace tolvan {

void RunLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(fn));
  }
  _wake.notify_one();
}

TimerHandle RunLoop::postAfter(std::int64_t ms, std::function<void()> fn) {
  auto cancelled = std::make_shared<bool>(false);
  {
    std::lock_guard lock(_mutex);
    _timers.emplace(nowMs() + (ms > 0 ? ms : 0), Timer{std::move(fn), cancelled});
  }
  _wake.notify_one();
  return TimerHandle(cancelled);
}

std::int64_t RunLoop::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RunLoop::_runUntil(const std::function<bool()>& finished) {
  while (!finished()) {
    std::function<void()> next;
    {
      std::unique_lock lock(_mutex);
      for (;;) {
        if (!_queue.empty()) {
          next = std::move(_queue.front());
          _queue.pop_front();
          break;
        }
        if (!_timers.empty()) {
          auto it = _timers.begin();
          if (*it->second.cancelled) {
            _timers.erase(it);
            continue;
          }
          const std::int64_t wait = it->first - nowMs();
          if (wait <= 0) {
            next = std::move(it->second.fn);
            _timers.erase(it);
            break;
          }
          // The wait gives up the lock, so a post or an earlier timer can come in; the loop then
          // starts over and works out the wait anew.
          _wake.wait_for(lock, std::chrono::milliseconds(wait));
          continue;
        }
        _wake.wait(lock);
      }
    }
    // Called with the lock released, because next may itself post and would otherwise block on
    // _mutex.
    next();
  }
}

}  // namespace tolvan
