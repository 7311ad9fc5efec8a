/*
 * Carries one player's frames over a WebSocket that run() opens to another node. run() connects,
 * checks the other side's proof, queues its own proof ahead of waiting frames, then reads until an
 * error while _writeLoop() drains _outbox. send() may come before the link is open; its frames
 * wait in the queue. run(), send() and close() share _done as the one mark that the link is over.
 * Neither the flags nor the queue has a lock, so these calls must not run at the same time.
 */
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
#include "fairness/sodium_text.h"

namespace tolvan::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
// With this token an error comes back as the first element of a tuple instead of being thrown.
constexpr auto kTuple = net::as_tuple(net::use_awaitable);

std::string newLinkChallenge() {
  ensureSodium();
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  return hexOf(raw, sizeof raw);
}

// Only lower-case hex passes, which also rules out the line breaks that would blur the parts of
// linkProof().
bool isLinkChallenge(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string linkProof(std::string_view secret, LinkRole role, std::string_view callerChallenge,
                      std::string_view calleeChallenge, std::string_view calleeAddress, std::string_view client) {
  ensureSodium();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  // Every part but the last is free of line breaks, so the lines cannot be
  // shifted into one another.
  const std::string_view label = role == LinkRole::caller ? "tolvan node link: caller" : "tolvan node link: callee";
  // The role's label comes first, so the two sides' proofs over the same challenges differ and
  // neither can be sent back as the other.
  for (const std::string_view part : {label, callerChallenge, calleeChallenge, calleeAddress, client}) {
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>("\n"), 1);
  }
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_final(&state, mac);
  // The state is derived from the secret and must not stay behind on the stack.
  sodium_memzero(&state, sizeof state);
  return hexOf(mac, sizeof mac);
}

bool linkProofMatches(std::string_view given, std::string_view expected) {
  // sodium_memcmp reads the same length from both, so sizes are compared first; an empty expected
  // proof matches nothing.
  return given.size() == expected.size() && !expected.empty() &&
         sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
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
  // Keeps the link alive across every suspension below; the object must therefore be owned by a
  // shared_ptr.
  auto self = shared_from_this();
  bool reached = false;
  bool handshook = false;  // the upgrade went through, proved or not
  const auto colon = _nodeAddress.rfind(':');
  boost::system::error_code ec;
  // Only a literal IP address is accepted, no host name; without a colon the empty text fails to
  // parse and the node counts as not reached.
  const auto address = net::ip::make_address(_nodeAddress.substr(0, colon == std::string::npos ? 0 : colon), ec);
  if (!ec && colon != std::string::npos) {
    const auto port = static_cast<unsigned short>(std::atoi(_nodeAddress.c_str() + colon + 1));
    beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(3));
    auto [connectError] = co_await beast::get_lowest_layer(_ws).async_connect({address, port}, kTuple);
    // close() may have run while the connect was suspended, hence the look at _done.
    if (!connectError && !_done) {
      // The WebSocket stream keeps its own timeouts from here on; the connect deadline left
      // running would cut the open link.
      beast::get_lowest_layer(_ws).expires_never();
      websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = std::chrono::seconds(3);
      _ws.set_option(timeouts);
      const std::string challenge = newLinkChallenge();
      _ws.set_option(websocket::stream_base::decorator([challenge, client = _clientAddress](websocket::request_type& request) {
        request.set(kNodeChallengeHeader, challenge);
        request.set(kNodeClientHeader, client);
      }));
      _ws.read_message_max(kMaxFrameBytes);
      websocket::response_type response;
      auto [handshakeError] = co_await _ws.async_handshake(response, _nodeAddress, "/", kTuple);
      handshook = !handshakeError && !_done;
      if (handshook) {
        // Nothing of the player's goes out before the node has proved the secret.
        const std::string theirs(response[kNodeChallengeHeader]);
        // A malformed challenge ends the check before any proof is computed over it.
        reached = isLinkChallenge(theirs) &&
                 linkProofMatches(response[kNodeProofHeader], linkProof(_secret, LinkRole::callee, challenge, theirs,
                                                                        _nodeAddress, _clientAddress));
        if (reached) {
          // Frames may have been queued by send() during the handshake; the proof has to go out
          // before them.
          _outbox.push_front(linkProof(_secret, LinkRole::caller, challenge, theirs, _nodeAddress, _clientAddress));
        } else {
          boost::system::error_code ignored;
          beast::get_lowest_layer(_ws).socket().close(ignored);
        }
      }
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
      if (readError) {
        // A link closed from this side has said so already.
        if (!_done) logLine("the node link to " + _nodeAddress + " for " + _clientAddress + " ended: " + readError.message());
        break;
      }
      if (_callbacks.frame && !_done) _callbacks.frame(beast::buffers_to_string(buffer.data()));
      // The next read appends to the buffer, so a message left in it would be delivered again with
      // the following one.
      buffer.consume(buffer.size());
    }
  } else {
    logLine(handshook ? "refused the node at " + _nodeAddress + ": it did not prove the nodes' secret"
                      : "could not reach the node at " + _nodeAddress);
  }
  // If close() came first, ended is not called; otherwise it is called once, here.
  const bool wasDone = std::exchange(_done, true);
  _wake.cancel();
  if (!wasDone && _callbacks.ended) _callbacks.ended(reached);
  // Lets go of whatever the callbacks hold, even if the link object lives on.
  _callbacks = {};
}

net::awaitable<void> NodeLink::_writeLoop() {
  auto self = shared_from_this();
  while (!_done && co_await writeStep(_ws, _outbox, _wake)) {
  }
  // When writing stops, the shutdown makes the pending read in run() fail, so that run() finishes
  // too.
  if (_open) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  }
}

void NodeLink::send(const std::string& frame) {
  if (_done) return;
  // A full queue ends the link rather than dropping a frame out of the middle of the stream.
  if (_outbox.size() >= _maxQueued) return close("the node is not reading");
  _outbox.push_back(frame);
  if (_open) _wake.cancel();
}

// The player has gone: the holding node sees its connection drop, as it
// would see a direct one drop.
void NodeLink::close(const std::string& why) {
  // Later calls do nothing. Closing the socket below also ends the read that run() is waiting in.
  if (std::exchange(_done, true)) return;
  logLine("closed the node link to " + _nodeAddress + " for " + _clientAddress + ": " + why);
  _callbacks = {};
  _wake.cancel();
  boost::system::error_code ignored;
  beast::get_lowest_layer(_ws).socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(_ws).socket().close(ignored);
}

}  // namespace tolvan::server
