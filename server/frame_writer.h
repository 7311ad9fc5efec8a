// The writing side of a WebSocket that frames are queued for: one step sends
// the oldest queued frame, or waits until the timer is cancelled by whoever
// queues the next one. Sessions and node links both write this way.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <string>

namespace tolvan::server {

// False once the stream has failed.
template <class Stream>
boost::asio::awaitable<bool> writeStep(Stream& ws, std::deque<std::string>& outbox, boost::asio::steady_timer& wake) {
  namespace net = boost::asio;
  constexpr auto kTuple = net::as_tuple(net::use_awaitable);
  if (outbox.empty()) {
    wake.expires_at(net::steady_timer::time_point::max());
    co_await wake.async_wait(kTuple);
    co_return true;
  }
  auto [ec, size] = co_await ws.async_write(net::buffer(outbox.front()), kTuple);
  if (ec) co_return false;
  outbox.pop_front();
  co_return true;
}

}  // namespace tolvan::server
