// The operators' port: GET /metrics (Prometheus text), /healthz and /readyz,
// plain HTTP/1.1, one request a connection. It never speaks the game's
// protocol: a WebSocket upgrade here is refused like any unknown request.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <string>

namespace tolvan::server {

struct AdminRoutes {
  std::function<std::string()> metrics;
  // Why the server takes no new tables now; empty while it does.
  std::function<std::string()> unready;
};

class AdminListener {
 public:
  AdminListener(boost::asio::io_context& io, AdminRoutes routes);
  // Binds and listens; the endpoint actually bound (port 0 picks one).
  boost::asio::ip::tcp::endpoint listen(const boost::asio::ip::tcp::endpoint& endpoint);
  boost::asio::awaitable<void> acceptLoop();

 private:
  boost::asio::awaitable<void> _serve(boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& _io;
  AdminRoutes _routes;
  boost::asio::ip::tcp::acceptor _acceptor;
  std::size_t _open = 0;
};

}  // namespace tolvan::server
