// The internal WebSocket from this node to the node that holds a player's
// table: the player's frames go out over it unchanged and the holding node's
// frames come back unchanged, so the player sees exactly what a connection
// to that node would. The link opens with the nodes' shared secret in its
// upgrade request; the holding node refuses any connection without it.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tolvan::server {

// The upgrade request's header with the nodes' shared secret, and the one
// with the address of the player whose frames the link carries.
inline constexpr const char* kNodeSecretHeader = "X-Tolvan-Node";
inline constexpr const char* kNodeClientHeader = "X-Tolvan-Client";

// given is the shared secret; compared in constant time whatever its length.
bool nodeSecretMatches(std::string_view given, std::string_view secret);

class NodeLink : public std::enable_shared_from_this<NodeLink> {
 public:
  struct Callbacks {
    std::function<void(const std::string& frame)> frame;  // from the holding node
    // The link is over; connected: it had been open (else the node was not reached).
    std::function<void(bool connected)> ended;
  };
  NodeLink(boost::asio::any_io_executor executor, std::string nodeAddress, std::string secret,
           std::string clientAddress, std::size_t maxQueued, Callbacks callbacks);

  // Connects, then passes frames until either side closes.
  boost::asio::awaitable<void> run();
  void send(const std::string& frame);
  void close();

 private:
  boost::asio::awaitable<void> _writeLoop();

  boost::beast::websocket::stream<boost::beast::tcp_stream> _ws;
  std::string _nodeAddress;
  std::string _secret;
  std::string _clientAddress;
  std::size_t _maxQueued;
  Callbacks _callbacks;
  std::deque<std::string> _outbox;
  boost::asio::steady_timer _wake;
  bool _open = false;
  bool _done = false;
};

}  // namespace tolvan::server
