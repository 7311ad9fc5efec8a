/*
 * Answers metrics and health requests over HTTP from coroutines on one io_context. listen() has to
 * come first, since acceptLoop() accepts on the socket it opens; the loop then hands each
 * connection it keeps to its own _serve(), which reads a request header, picks an answer and
 * closes. The two share _open: the loop raises it before spawning and _serve() lowers it at its
 * end. Both use the listener's members, so it must outlive them.
 */
#include "admin_listener.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>

#include "server_log.h"

namespace tolvan::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Errors come back as the first element of the result instead of being thrown, so a failed accept,
// read or write does not end its coroutine.
constexpr auto kTuple = net::as_tuple(net::use_awaitable);
// Scrapers and health checks are few; more at once is a fault or a flood.
constexpr std::size_t kMaxAdminConnections = 64;

}  // namespace

AdminListener::AdminListener(net::io_context& io, AdminRoutes routes)
    : _io(io), _routes(std::move(routes)), _acceptor(io) {}

tcp::endpoint AdminListener::listen(const tcp::endpoint& endpoint) {
  // These calls take no error_code, so a port that cannot be bound throws out of listen().
  _acceptor.open(endpoint.protocol());
  _acceptor.set_option(net::socket_base::reuse_address(true));
  _acceptor.bind(endpoint);
  _acceptor.listen(net::socket_base::max_listen_connections);
  return _acceptor.local_endpoint();
}

net::awaitable<void> AdminListener::acceptLoop() {
  for (;;) {
    auto [ec, socket] = co_await _acceptor.async_accept(kTuple);
    if (ec == net::error::operation_aborted) co_return;
    if (ec) {
      // Other errors, such as running out of descriptors, can come back at once on a retry; the
      // pause keeps the loop from spinning.
      net::steady_timer pause(_io, std::chrono::milliseconds(100));
      co_await pause.async_wait(kTuple);
      continue;
    }
    if (_open >= kMaxAdminConnections) continue;  // the socket closes as it goes out of scope
    ++_open;
    net::co_spawn(_io, _serve(std::move(socket)), net::detached);
  }
}

// One request, one answer, then the connection closes. The headers are read
// within 4 KiB and 5 s; a request with a body is refused unread.
net::awaitable<void> AdminListener::_serve(tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  stream.expires_after(std::chrono::seconds(5));
  beast::flat_buffer buffer(4096);
  http::request_parser<http::empty_body> parser;
  parser.header_limit(4096);
  auto [readError, size] = co_await http::async_read_header(stream, buffer, parser, kTuple);
  if (!readError) {
    const auto& request = parser.get();
    http::response<http::string_body> response;
    response.version(11);
    response.keep_alive(false);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    // A chunked body has no stated length, so it is tested apart; a missing Content-Length counts
    // as 0. This is judged before the method: a POST with a body gets 400, one without gets 405.
    const bool bare = !parser.chunked() && parser.content_length().value_or(0) == 0;
    const bool get = request.method() == http::verb::get;
    const beast::string_view target = request.target();
    if (!bare || beast::websocket::is_upgrade(request)) {
      response.result(http::status::bad_request);
      response.body() = "not served here\n";
    } else if (!get) {
      response.result(http::status::method_not_allowed);
      response.set(http::field::allow, "GET");
      response.body() = "only GET\n";
    } else if (target == "/metrics") {
      response.result(http::status::ok);
      response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      response.body() = _routes.metrics();
    } else if (target == "/healthz") {
      // Answering at all shows the loop runs.
      response.result(http::status::ok);
      response.body() = "ok\n";
    } else if (target == "/readyz") {
      const std::string why = _routes.unready();
      response.result(why.empty() ? http::status::ok : http::status::service_unavailable);
      response.body() = why.empty() ? "ready\n" : "not ready: " + why + "\n";
    } else {
      response.result(http::status::not_found);
      response.body() = "not found\n";
    }
    response.prepare_payload();
    // Still under the five-second deadline set above, as nothing renews it. The result is dropped
    // because the connection closes either way.
    co_await http::async_write(stream, response, kTuple);
  }
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  --_open;
}

}  // namespace tolvan::server
