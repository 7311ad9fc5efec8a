#include "node_link.h"

#include <sodium.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>

#include "frame_writer.h"
#include "protocol/wire.h"
#include "server_log.h"
#include "sodium_text.h"

namespace tolvan::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
constexpr auto kTuple = net::as_tuple(net::use_awaitable);

bool nodeSecretMatches(std::string_view given, std::string_view secret) {
  ensureSodium();
  // Equal-length digests: the comparison takes the same time for any input.
  unsigned char a[32];
  unsigned char b[32];
  crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(given.data()), given.size(), nullptr, 0);
  crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr, 0);
  return !secret.empty() && sodium_memcmp(a, b, sizeof a) == 0;
}

NodeLink::NodeLink(net::any_io_executor executor, std::string nodeAddress, std::string secret,
                   std::string clientAddress, std::size_t maxQueued, Callbacks callbacks)
    : _ws(executor),
      _nodeAddress(std::move(nodeAddress)),
      _secret(std::move(secret)),
      _clientAddress(std::move(clientAddress)),
      _maxQueued(maxQueued),
      _callbacks(std::move(callbacks)),
      _wake(executor) {}

net::awaitable<void> NodeLink::run() {
  auto self = shared_from_this();
  bool reached = false;
  const auto colon = _nodeAddress.rfind(':');
  boost::system::error_code ec;
  const auto address = net::ip::make_address(_nodeAddress.substr(0, colon == std::string::npos ? 0 : colon), ec);
  if (!ec && colon != std::string::npos) {
    const auto port = static_cast<unsigned short>(std::atoi(_nodeAddress.c_str() + colon + 1));
    beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(3));
    auto [connectError] = co_await beast::get_lowest_layer(_ws).async_connect({address, port}, kTuple);
    if (!connectError && !_done) {
      beast::get_lowest_layer(_ws).expires_never();
      websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = std::chrono::seconds(3);
      _ws.set_option(timeouts);
      _ws.set_option(websocket::stream_base::decorator([this](websocket::request_type& request) {
        request.set(kNodeSecretHeader, _secret);
        request.set(kNodeClientHeader, _clientAddress);
      }));
      _ws.read_message_max(kMaxFrameBytes);
      auto [handshakeError] = co_await _ws.async_handshake(_nodeAddress, "/", kTuple);
      reached = !handshakeError && !_done;
    }
  }
  if (reached) {
    _open = true;
    _ws.text(true);
    net::co_spawn(_ws.get_executor(), _writeLoop(), net::detached);
    _wake.cancel();
    beast::flat_buffer buffer;
    for (;;) {
      auto [readError, size] = co_await _ws.async_read(buffer, kTuple);
      if (readError) break;
      if (_callbacks.frame && !_done) _callbacks.frame(beast::buffers_to_string(buffer.data()));
      buffer.consume(buffer.size());
    }
  } else {
    logLine("could not reach the node at " + _nodeAddress);
  }
  const bool wasDone = std::exchange(_done, true);
  _wake.cancel();
  if (!wasDone && _callbacks.ended) _callbacks.ended(reached);
  _callbacks = {};
}

net::awaitable<void> NodeLink::_writeLoop() {
  auto self = shared_from_this();
  while (!_done && co_await writeStep(_ws, _outbox, _wake)) {
  }
  if (_open) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  }
}

void NodeLink::send(const std::string& frame) {
  if (_done) return;
  if (_outbox.size() >= _maxQueued) {
    logLine("closed a node link: the node is not reading");
    return close();
  }
  _outbox.push_back(frame);
  if (_open) _wake.cancel();
}

// The player has gone: the holding node sees its connection drop, as it
// would see a direct one drop.
void NodeLink::close() {
  if (std::exchange(_done, true)) return;
  _callbacks = {};
  _wake.cancel();
  boost::system::error_code ignored;
  beast::get_lowest_layer(_ws).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(_ws).socket().close(ignored);
}

}  // namespace tolvan::server
