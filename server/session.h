// The thin socket layer: one WebSocket connection as a Peer of the lobby, and
// the listener that accepts connections within the limits per address and in
// all. Reads and writes are C++20 coroutines on the server's one io_context.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <map>
#include <memory>

#include "client_address.h"
#include "descriptors.h"
#include "lobby.h"
#include "node_link.h"
#include "peer.h"
#include "rate_limiter.h"

namespace tolvan::server {

class Listener;

class Session : public Peer, public std::enable_shared_from_this<Session> {
 public:
  // internal: a link from another node, which must prove the nodes' secret.
  // viaProxy: the peer is a trusted proxy, which names the client's address.
  Session(boost::asio::ip::tcp::socket socket, Lobby& lobby, Listener& listener, std::string address,
          bool internal = false, bool viaProxy = false);

  boost::asio::awaitable<void> run();
  void send(const std::string& frame) override;
  void close() override;
  std::string describe() const override { return _address; }
  bool canRelay() const override { return !_internal; }
  void relayTo(const std::string& nodeAddress, const std::string& firstFrame) override;

 private:
  boost::asio::awaitable<void> _writeLoop();
  void _onFrame(const std::string& text, bool isText);
  // Whether a frame the server did not ask for is within the rate; a sender
  // far over it is cut off.
  bool _withinRate();
  void _reject(ErrorCode code, const std::string& message, const char* fault);
  void _countSent(const std::string& frame);
  boost::asio::awaitable<bool> _acceptNode();
  boost::asio::awaitable<bool> _acceptProxied();
  void _linkEnded(bool connected);

  boost::beast::websocket::stream<boost::beast::tcp_stream> _ws;
  Lobby& _lobby;
  Listener& _listener;
  std::string _address;      // the player's, also when another node relays it
  std::string _slotAddress;  // the connection's own, as the listener counts it
  bool _internal;
  bool _viaProxy;
  bool _holdsAddressSlot;  // counted against its address's limit
  std::shared_ptr<NodeLink> _link;  // this player's table is on another node
  std::deque<std::string> _outbox;
  boost::asio::steady_timer _wake;
  RateLimiter _rate;
  int _throttled = 0;  // frames dropped in a row for the rate
  bool _closeRequested = false;
  bool _readDone = false;
  // When the person last answered their seat's request: the next event sent
  // to them closes the time the metrics measure.
  std::optional<std::chrono::steady_clock::time_point> _answeredAt;
};

class Listener {
 public:
  // internal: the listener for links from other nodes; there the limit per
  // address counts only links that have not yet proved the nodes' secret.
  Listener(boost::asio::io_context& io, Lobby& lobby, bool internal = false);
  // Binds and listens; the endpoint actually bound (port 0 picks one).
  boost::asio::ip::tcp::endpoint listen(const boost::asio::ip::tcp::endpoint& endpoint);
  std::size_t openConnections() const { return _open; }
  // Takes over an acceptor already listening.
  void adopt(boost::asio::ip::tcp::acceptor acceptor) { _acceptor = std::move(acceptor); }
  boost::asio::awaitable<void> acceptLoop();
  // A connection is over; addressSlot: it still counted against its address.
  void release(const std::string& address, bool addressSlot);
  void releaseAddressSlot(const std::string& address);
  // Takes no more connections; those open go on.
  void stop();
  // Whether the peer at this address may name the client's (--trusted-proxy).
  bool trusts(const std::string& address) const;
  // A connection through a trusted proxy counts against the client's address
  // once that is known; false when that address is at its limit.
  bool claimAddressSlot(const std::string& address);

 private:
  boost::asio::io_context& _io;
  Lobby& _lobby;
  bool _internal;
  boost::asio::ip::tcp::acceptor _acceptor;
  SpareDescriptor _spare;
  std::map<std::string, std::size_t> _perAddress;
  std::size_t _open = 0;
  std::vector<Cidr> _trusted;
};

// Printable ASCII, at most maxChars: outside text made safe for a log line or
// an error message.
std::string safeText(const std::string& text, std::size_t maxChars = 120);

}  // namespace tolvan::server
