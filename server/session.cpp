#include "session.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>

#include "frame_writer.h"
#include "server_log.h"

namespace tolvan::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
constexpr auto kTuple = net::as_tuple(net::use_awaitable);

std::string safeText(const std::string& text, std::size_t maxChars) {
  std::string out;
  for (const char c : text) {
    if (out.size() == maxChars) break;
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out;
}

Session::Session(tcp::socket socket, Lobby& lobby, Listener& listener, std::string address, bool internal,
                 bool viaProxy)
    : _ws(std::move(socket)),
      _lobby(lobby),
      _listener(listener),
      _address(address),
      _slotAddress(std::move(address)),
      _internal(internal),
      _viaProxy(viaProxy),
      _holdsAddressSlot(!viaProxy),
      _wake(_ws.get_executor()),
      _rate(lobby.settings().messagesPerSecond, lobby.settings().messageBurst) {}

net::awaitable<void> Session::run() {
  auto self = shared_from_this();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  timeouts.idle_timeout = std::chrono::seconds(60);  // pings find peers that vanished
  timeouts.keep_alive_pings = true;
  bool accepted = false;
  std::string ended;  // what ended the connection once it was open
  if (_internal) {
    // The link's own deadline covers its proof; the stream's timeouts come after.
    accepted = co_await _acceptNode();
    _ws.set_option(timeouts);
  } else if (_viaProxy) {
    // The proxy's word on the client comes first, under a deadline of its own.
    accepted = co_await _acceptProxied();
  } else {
    _ws.set_option(timeouts);
    auto [acceptError] = co_await _ws.async_accept(kTuple);
    accepted = !acceptError;
  }
  if (accepted) {
    if (_viaProxy) _ws.set_option(timeouts);
    _ws.read_message_max(kMaxFrameBytes);
    _ws.text(true);
    // Pings and pongs cost the server as much as any frame: they count too.
    std::weak_ptr<Session> weak = self;
    _ws.control_callback([weak](websocket::frame_type kind, beast::string_view) {
      auto session = weak.lock();
      if (session && kind != websocket::frame_type::close) session->_withinRate();
    });
    net::co_spawn(_ws.get_executor(), _writeLoop(), net::detached);
    beast::flat_buffer buffer;
    for (;;) {
      auto [ec, size] = co_await _ws.async_read(buffer, kTuple);
      if (ec) {
        if (ec == websocket::error::message_too_big) logLine("closed " + _address + ": frame too large");
        ended = ec.message();
        break;
      }
      _onFrame(beast::buffers_to_string(buffer.data()), _ws.got_text());
      buffer.consume(buffer.size());
    }
  }
  _readDone = true;
  _wake.cancel();
  if (auto link = std::exchange(_link, nullptr)) {
    --_lobby.counters().relayLinks;
    link->close("the player's connection ended (" + ended + ")");
  }
  if (_internal && accepted) logLine("the node link from " + _address + " ended: " + ended);
  _lobby.disconnected(*this);
  _listener.release(_slotAddress, _holdsAddressSlot);
}

// A link from another node is an upgrade request and nothing else: its
// headers are read alone, within a small buffer, and a request with a body is
// refused unread. The link must then prove the nodes' secret (node_link.h)
// before any frame of it counts; anything else is closed unanswered.
net::awaitable<bool> Session::_acceptNode() {
  namespace http = beast::http;
  constexpr std::size_t kHeaderBytes = 4096;
  const ServerSettings& settings = _lobby.settings();
  auto& stream = beast::get_lowest_layer(_ws);
  stream.expires_after(std::chrono::seconds(10));
  bool proven = false;
  std::string client;
  {
    beast::flat_buffer buffer(kHeaderBytes);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kHeaderBytes);
    auto [readError, size] = co_await http::async_read_header(stream, buffer, parser, kTuple);
    const auto& request = parser.get();
    const std::string callerChallenge(request[kNodeChallengeHeader]);
    const bool bare = !parser.chunked() && parser.content_length().value_or(0) == 0 && buffer.size() == 0;
    if (!readError && bare && websocket::is_upgrade(request) && isLinkChallenge(callerChallenge)) {
      client = std::string(request[kNodeClientHeader]);
      const std::string challenge = newLinkChallenge();
      const std::string answer = linkProof(settings.nodeSecret, LinkRole::callee, callerChallenge, challenge,
                                           settings.nodeAddress, client);
      _ws.set_option(websocket::stream_base::decorator([challenge, answer](websocket::response_type& response) {
        response.set(kNodeChallengeHeader, challenge);
        response.set(kNodeProofHeader, answer);
      }));
      auto [acceptError] = co_await _ws.async_accept(request, kTuple);
      if (!acceptError) {
        _ws.read_message_max(64);
        beast::flat_buffer proof;
        auto [proofError, proofSize] = co_await _ws.async_read(proof, kTuple);
        proven = !proofError && _ws.got_text() &&
                 linkProofMatches(beast::buffers_to_string(proof.data()),
                                  linkProof(settings.nodeSecret, LinkRole::caller, callerChallenge, challenge,
                                            settings.nodeAddress, client));
      }
    }
  }
  stream.expires_never();
  if (!proven) {
    logLine("refused a node link from " + _slotAddress + ": not authenticated");
    co_return false;
  }
  // A proved link is another node's: it no longer counts against its address.
  _listener.releaseAddressSlot(_slotAddress);
  _holdsAddressSlot = false;
  const std::string player = safeText(client, 64);
  _address = player.empty() ? _slotAddress : player + " via " + _slotAddress;
  co_return true;
}

// From a trusted proxy: a PROXY header (when it sends one) names the client,
// and so may the last X-Forwarded-For entry of the upgrade when the address
// so far is itself a trusted proxy's. A header that is not what it claims to
// be closes the connection. Only then does the connection count against an
// address: the client's.
net::awaitable<bool> Session::_acceptProxied() {
  namespace http = beast::http;
  auto& stream = beast::get_lowest_layer(_ws);
  stream.expires_after(std::chrono::seconds(10));
  beast::flat_buffer buffer(16 * 1024);
  const auto received = [&buffer] {
    return std::string_view(static_cast<const char*>(buffer.data().data()), buffer.size());
  };
  ProxyHeader header;
  while ((header = parseProxyHeader(received())).kind == ProxyHeader::Kind::incomplete) {
    auto [readError, size] = co_await stream.async_read_some(buffer.prepare(1024), kTuple);
    if (readError) co_return false;
    buffer.commit(size);
  }
  if (header.kind == ProxyHeader::Kind::malformed) {
    logLine("closed " + _address + ": a malformed PROXY header");
    co_return false;
  }
  if (header.kind == ProxyHeader::Kind::proxied) _address = header.source;
  buffer.consume(header.length);
  http::request_parser<http::empty_body> parser;
  parser.header_limit(8192);
  auto [readError, size] = co_await http::async_read(stream, buffer, parser, kTuple);
  stream.expires_never();
  if (readError) co_return false;
  http::request<http::empty_body> request = parser.release();
  const auto forwarded = request.equal_range("X-Forwarded-For");
  if (forwarded.first != forwarded.second && _listener.trusts(_address)) {
    const auto client = lastForwardedFor(std::prev(forwarded.second)->value());
    if (!client) {
      logLine("closed " + _address + ": a malformed X-Forwarded-For header");
      co_return false;
    }
    _address = *client;
  }
  if (!_listener.claimAddressSlot(_address)) {
    logLine("refused a connection from " + _address + ": too many connections");
    co_return false;
  }
  _slotAddress = _address;
  _holdsAddressSlot = true;
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::seconds(10);
  _ws.set_option(timeouts);
  auto [acceptError] = co_await _ws.async_accept(request, kTuple);
  co_return !acceptError;
}

void Session::relayTo(const std::string& nodeAddress, const std::string& firstFrame) {
  if (_internal || _link) return;
  std::weak_ptr<Session> weak = shared_from_this();
  _link = std::make_shared<NodeLink>(
      _ws.get_executor(), nodeAddress, _lobby.settings().nodeSecret, _address, _lobby.settings().maxQueuedFrames,
      NodeLink::Callbacks{[weak](const std::string& frame) {
                            if (auto self = weak.lock()) self->send(frame);
                          },
                          [weak](bool connected) {
                            if (auto self = weak.lock()) self->_linkEnded(connected);
                          }});
  ++_lobby.counters().relayLinks;
  _link->send(firstFrame);
  net::co_spawn(_ws.get_executor(), _link->run(), net::detached);
}

// A link that was open ends the player's connection too: the client reconnects
// and rejoins, through whichever node it reaches. A node that could not be
// reached leaves the player here with an answer.
void Session::_linkEnded(bool connected) {
  if (!_link) return;
  --_lobby.counters().relayLinks;
  _link.reset();
  if (connected) return close();
  send(encode(ErrorMsg{ErrorCode::roomNotFound, "The server that held this table has stopped"}));
}

net::awaitable<void> Session::_writeLoop() {
  auto self = shared_from_this();
  while (!_readDone) {
    if (_outbox.empty() && _closeRequested) {
      co_await _ws.async_close(websocket::close_code::policy_error, kTuple);
      break;
    }
    if (!co_await writeStep(_ws, _outbox, _wake)) break;
  }
  _outbox.clear();
}

void Session::send(const std::string& frame) {
  if (_readDone || _closeRequested) return;
  if (utf16Length(frame) > kMaxFrameChars) {
    logLine("dropped an outgoing frame past the size limit to " + _address);
    return;
  }
  if (_outbox.size() >= _lobby.settings().maxQueuedFrames) {
    // A peer this far behind may never read again: no closing handshake.
    logLine("closed " + _address + ": not reading its frames");
    _closeRequested = true;
    _outbox.clear();
    beast::get_lowest_layer(_ws).close();
    return;
  }
  _countSent(frame);
  _outbox.push_back(frame);
  _wake.cancel();
}

// Every frame the lobby and the tables send passes here, so the metrics
// learn error codes and the next event after an answer from the frame's
// fixed opening, without decoding it.
void Session::_countSent(const std::string& frame) {
  constexpr std::string_view kError = R"({"v":2,"type":"error","code":")";
  constexpr std::string_view kEvent = R"({"v":2,"type":"event")";
  ServerCounters& counters = _lobby.counters();
  ++counters.framesOut;
  const std::string_view text(frame);
  if (_answeredAt && text.substr(0, kEvent.size()) == kEvent) {
    counters.answerToEvent.observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - *_answeredAt).count());
    _answeredAt.reset();
  } else if (text.substr(0, kError.size()) == kError) {
    const std::string_view rest = text.substr(kError.size());
    const ErrorCode code = errorCodeOf(rest.substr(0, rest.find('"')));
    ++counters.errors[static_cast<std::size_t>(code)];
  }
}

void Session::close() {
  _closeRequested = true;
  _wake.cancel();
}

// The log names the kind of fault only: nothing the frame held is written out.
void Session::_reject(ErrorCode code, const std::string& message, const char* fault) {
  logLine("rejected frame from " + _address + ": " + fault);
  ++_lobby.counters().rejected[static_cast<std::size_t>(code)];
  send(encode(ErrorMsg{code, message}));
}

namespace {

// The kind of a decoding fault, for the log: the decoder's own message may
// quote the frame.
const char* faultKind(const std::string& message) {
  const auto startsWith = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
  if (startsWith("frame too large")) return "frame too large";
  if (startsWith("invalid JSON")) return "not JSON";
  if (startsWith("frame is not a JSON object")) return "not a JSON object";
  if (startsWith("unsupported protocol version")) return "wrong protocol version";
  if (startsWith("unknown client message type")) return "unknown message type";
  return "a missing or malformed field";
}

}  // namespace

bool Session::_withinRate() {
  if (_closeRequested) return false;
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  if (_rate.allow(now)) {
    _throttled = 0;
    return true;
  }
  // One error for a run of dropped frames; a sender that keeps on is cut off
  // at once, with no closing handshake to wait for.
  if (++_throttled == 1) _reject(ErrorCode::rateLimited, "too many messages", "over the rate");
  if (_throttled >= 200) {
    logLine("closed " + _address + ": flooding");
    _closeRequested = true;
    _outbox.clear();
    boost::system::error_code ignored;
    beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
  }
  return false;
}

void Session::_onFrame(const std::string& text, bool isText) {
  ++_lobby.counters().framesIn;
  if (_closeRequested) return;
  if (_link) {
    // The holding node judges every frame, its rate included, as it would on
    // a direct connection; only what it could not be sent is answered here.
    if (!isText) return _reject(ErrorCode::badFrame, "frames are JSON text", "a binary frame");
    return _link->send(text);
  }
  std::optional<ClientMessage> message;
  std::string why;
  ErrorCode refusal = ErrorCode::badFrame;
  if (isText) {
    try {
      message = decodeClientMessage(text);
    } catch (const ProtocolException& e) {
      why = e.message();
      refusal = e.code();
    }
  }
  // The answer a seat is waiting for is never a flood, however fast it comes:
  // only frames the server did not ask for count against the rate.
  const bool asked = message && _lobby.answersOpenRequest(*this, *message);
  if (asked) _answeredAt = std::chrono::steady_clock::now();
  if (!asked && !_withinRate()) return;
  if (!isText) return _reject(ErrorCode::badFrame, "frames are JSON text", "a binary frame");
  if (!message) {
    const char* kind = faultKind(why);
    // The sender may read its own frame's fault; the log gets the kind only.
    return _reject(refusal, safeText(why), kind);
  }
  try {
    _lobby.handle(*this, *message);
  } catch (const std::exception& e) {
    // A fault of ours must not take the server down with it.
    logLine(std::string("error handling a ") + wireType(*message) + " from " + _address + ": " + e.what());
    send(encode(ErrorMsg{ErrorCode::serverError, "The server could not handle that"}));
  }
}

Listener::Listener(net::io_context& io, Lobby& lobby, bool internal)
    : _io(io), _lobby(lobby), _internal(internal), _acceptor(io) {
  // Links between nodes prove a secret instead; no proxy stands between them.
  if (!internal) {
    for (const std::string& network : lobby.settings().trustedProxies) _trusted.push_back(parseCidr(network));
  }
}

bool Listener::trusts(const std::string& address) const {
  boost::system::error_code ec;
  const auto parsed = net::ip::make_address(address, ec);
  return !ec && withinAny(_trusted, parsed);
}

bool Listener::claimAddressSlot(const std::string& address) {
  std::size_t& count = _perAddress[address];
  if (count >= _lobby.settings().maxConnectionsPerAddress) {
    if (count == 0) _perAddress.erase(address);
    return false;
  }
  ++count;
  return true;
}

void Listener::stop() {
  boost::system::error_code ignored;
  _acceptor.close(ignored);
}

tcp::endpoint Listener::listen(const tcp::endpoint& endpoint) {
  _acceptor.open(endpoint.protocol());
  _acceptor.set_option(net::socket_base::reuse_address(true));
  _acceptor.bind(endpoint);
  _acceptor.listen(net::socket_base::max_listen_connections);
  return _acceptor.local_endpoint();
}

namespace {

// The accept failed for want of descriptors or kernel memory: it will fail the
// same way until some are free.
bool outOfDescriptors(const boost::system::error_code& ec) {
  namespace errc = boost::system::errc;
  return ec == errc::too_many_files_open || ec == errc::too_many_files_open_in_system ||
         ec == errc::no_buffer_space || ec == errc::not_enough_memory;
}

}  // namespace

net::awaitable<void> Listener::acceptLoop() {
  const ServerSettings& settings = _lobby.settings();
  // While descriptors are short, waiting connections are closed one at a time
  // with the spare, so their clients hear at once, and the loop waits longer
  // each time instead of spinning on the same failure; one log line for the
  // whole spell.
  // On the link listener the limit counts links still proving the secret,
  // which a node that relays a burst of players opens many of at once.
  constexpr std::size_t kPendingLinksPerAddress = 256;
  const std::size_t perAddress = _internal ? std::max(kPendingLinksPerAddress, settings.maxConnectionsPerAddress)
                                           : settings.maxConnectionsPerAddress;
  std::chrono::milliseconds backOff{0};
  std::size_t shed = 0;
  boost::system::error_code ignored;
  _acceptor.non_blocking(true, ignored);
  for (;;) {
    auto [ec, socket] = co_await _acceptor.async_accept(kTuple);
    if (ec == net::error::operation_aborted) co_return;
    if (ec && outOfDescriptors(ec)) {
      if (backOff.count() == 0) logLine("out of descriptors (" + ec.message() + "): closing new connections at once");
      shed += _spare.shedOne(_acceptor.native_handle());
      backOff = std::min<std::chrono::milliseconds>(std::max<std::chrono::milliseconds>(backOff * 2, std::chrono::milliseconds(10)),
                                                    std::chrono::seconds(1));
      net::steady_timer pauseTimer(_io, backOff);
      co_await pauseTimer.async_wait(kTuple);
      continue;
    }
    if (backOff.count() != 0) {
      logLine("descriptors are free again; " + std::to_string(shed) + " connections were closed at once meanwhile");
      backOff = {};
      shed = 0;
    }
    if (ec) {
      logLine("accept failed: " + ec.message());
      net::steady_timer pauseTimer(_io, std::chrono::milliseconds(100));
      co_await pauseTimer.async_wait(kTuple);
      continue;
    }
    boost::system::error_code addressError;
    const auto remote = socket.remote_endpoint(addressError).address();
    if (addressError) continue;
    const std::string address = remote.to_string();
    // A trusted proxy's connections count against their clients' addresses,
    // once the proxy has named them.
    const bool viaProxy = !_trusted.empty() && withinAny(_trusted, remote);
    if (_open >= settings.maxConnections || (!viaProxy && _perAddress[address] >= perAddress)) {
      logLine("refused a connection from " + address + ": too many connections");
      if (!viaProxy && _perAddress[address] == 0) _perAddress.erase(address);
      continue;  // the socket closes as it goes out of scope
    }
    ++_open;
    if (!viaProxy) ++_perAddress[address];
    socket.set_option(tcp::no_delay(true), addressError);  // small frames must not wait for each other
    auto session = std::make_shared<Session>(std::move(socket), _lobby, *this, address, _internal, viaProxy);
    net::co_spawn(_io, session->run(), net::detached);
  }
}

void Listener::release(const std::string& address, bool addressSlot) {
  --_open;
  if (addressSlot) releaseAddressSlot(address);
}

void Listener::releaseAddressSlot(const std::string& address) {
  if (auto it = _perAddress.find(address); it != _perAddress.end() && --it->second == 0) _perAddress.erase(it);
}

}  // namespace tolvan::server
