// The internal WebSocket from this node to the node that holds a player's
// table: the player's frames go out over it unchanged and the holding node's
// frames come back unchanged, so the player sees exactly what a connection
// to that node would. Before any frame passes, each side proves that it
// knows the nodes' shared secret without sending it: the caller's upgrade
// request carries a fresh challenge, the holding node answers with its own
// challenge and an HMAC-SHA256 over both, and the caller's first frame is its
// HMAC over them. Both cover the address of the node called, so a listener
// named in the directory by someone else cannot pass on a real node's answer.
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

// The headers of the upgrade: each side's challenge, the holding node's
// proof, and the address of the player whose frames the link carries.
inline constexpr const char* kNodeChallengeHeader = "X-Tolvan-Node-Challenge";
inline constexpr const char* kNodeProofHeader = "X-Tolvan-Node-Proof";
inline constexpr const char* kNodeClientHeader = "X-Tolvan-Client";

// Who shows a proof: the node that opens the link, or the one that takes it.
enum class LinkRole { caller, callee };

// 256 random bits as 64 hex digits.
std::string newLinkChallenge();
bool isLinkChallenge(std::string_view text);
// The HMAC-SHA256, keyed with the shared secret, over the role, both
// challenges, the called node's address and the player's, as 64 hex digits.
std::string linkProof(std::string_view secret, LinkRole role, std::string_view callerChallenge,
                      std::string_view calleeChallenge, std::string_view calleeAddress, std::string_view client);
// Compared in constant time.
bool linkProofMatches(std::string_view given, std::string_view expected);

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
  // why: what ended the player's connection, for the log.
  void close(const std::string& why);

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
