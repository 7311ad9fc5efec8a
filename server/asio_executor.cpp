/*
 * Maps posted calls, delayed calls and the clock onto one io_context.
 */
#include "asio_executor.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

namespace tolvan::server {

void AsioExecutor::post(std::function<void()> fn) { boost::asio::post(_io, std::move(fn)); }

TimerHandle AsioExecutor::postAfter(std::int64_t ms, std::function<void()> fn) {
  auto cancelled = std::make_shared<bool>(false);
  auto timer = std::make_shared<boost::asio::steady_timer>(_io, std::chrono::milliseconds(ms));
  // The captured timer stays alive until it fires; destroyed on return, it would abort the wait
  // and run fn at once. A set flag skips fn without stopping the timer.
  timer->async_wait([timer, cancelled, fn = std::move(fn)](const boost::system::error_code&) {
    if (!*cancelled) fn();
  });
  return TimerHandle(cancelled);
}

std::int64_t AsioExecutor::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tolvan::server
