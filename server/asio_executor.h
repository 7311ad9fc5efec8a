// The engine's Executor over the server's io_context: every table's match
// runs as a Task on the same single loop as the sessions.
#pragma once

#include <boost/asio/io_context.hpp>

#include "async/executor.h"

namespace tolvan::server {

class AsioExecutor : public Executor {
 public:
  explicit AsioExecutor(boost::asio::io_context& io) : _io(io) {}
  void post(std::function<void()> fn) override;
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override;
  std::int64_t nowMs() const override;

 private:
  boost::asio::io_context& _io;
};

}  // namespace tolvan::server
