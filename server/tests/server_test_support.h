// What the server tests share: a bot's answer to a request, a check that a
// seat never saw another seat's hidden cards, and for the socket tests a real
// tolvan-server process and a real WebSocket client.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/messages.h"

namespace tolvan::server::testing {

// Takes the widow, puts back the first cards, plays the first legal card.
ClientMessage botAnswer(const AnyRequest& request);

// Every card a seat was shown is its own, the widow it owned, a card it put
// back or a card somebody played; the widow and put-back cards of others never
// arrive, nor their points: the running points of a play request are the
// tricks won, a refused widow and the seat's own put-back. Returns a
// description of the first breach, or "".
std::string hiddenCardBreach(const std::vector<ServerMessage>& frames, int seat);

template <class T>
std::vector<T> all(const std::vector<ServerMessage>& frames) {
  std::vector<T> out;
  for (const ServerMessage& m : frames) {
    if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
  }
  return out;
}

template <class E>
std::vector<E> events(const std::vector<ServerMessage>& frames) {
  std::vector<E> out;
  for (const auto& m : all<GameEventMsg>(frames)) {
    if (const E* e = std::get_if<E>(&m.event)) out.push_back(*e);
  }
  return out;
}

// A tolvan-server started on an ephemeral port of 127.0.0.1 and stopped with
// the object; its log goes to a file beside the test. openFiles, when given,
// is the soft and hard limit of open descriptors it starts with.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& extraArgs = {},
                         std::optional<std::pair<long, long>> openFiles = std::nullopt);
  ~ServerProcess();
  unsigned short port() const { return _port; }
  // The operators' port, when started with --admin-listen; else 0.
  unsigned short adminPort() const { return _adminPort; }
  int pid() const { return _pid; }
  std::string log() const;
  // Stops the server as SIGTERM does, so that its closing lines are in the log.
  void stop();
  // Sends SIGTERM and returns at once: a server that drains goes on a while.
  void terminate();
  // Waits, bounded, until the log holds text.
  bool logs(const std::string& text, int seconds = 20) const;
  // The process has ended by itself (and is reaped).
  bool exited();

 private:
  int _pid = -1;
  unsigned short _port = 0;
  unsigned short _adminPort = 0;
  std::string _logPath;
};

// Runs the server to its end; its exit status and what it wrote on stderr.
std::pair<int, std::string> runServer(std::vector<std::string> args);

// A loopback port nothing listens on just now.
unsigned short freePort();
// Polls until done, up to the bound: for what another process does in its own time.
bool eventually(const std::function<bool()>& done, int seconds = 5);
// The value of one sample line ("name{labels} value") of a metrics scrape, -1 when absent.
double metricSample(const std::string& metrics, const std::string& series);

// One plain HTTP/1.1 GET to 127.0.0.1:port: the status (0 when the
// connection failed or was closed unanswered) and the body.
std::pair<int, std::string> httpGet(unsigned short port, const std::string& target);

// How a test client reaches the server: from which loopback address, with
// which bytes before its upgrade request (a PROXY header), and with which
// X-Forwarded-For header on it.
struct ClientRoute {
  std::string from = "127.0.0.1";
  std::string prelude;
  std::string forwardedFor;
};

// A blocking WebSocket client; every read gives up after a bound so that a
// test never hangs on a server that stays silent.
class WsClient {
 public:
  explicit WsClient(unsigned short port, int timeoutSeconds = 20);
  // Throws when the server refuses the connection or the upgrade.
  WsClient(unsigned short port, const ClientRoute& route);
  void sendText(const std::string& text);
  void send(const ClientMessage& message);
  // The next frame, decoded; throws when none comes in time or the server closed.
  ServerMessage next();
  template <class T>
  T nextOf() {
    for (;;) {
      ServerMessage m = next();
      if (T* t = std::get_if<T>(&m)) return *t;
    }
  }
  ErrorMsg nextError() { return nextOf<ErrorMsg>(); }
  // Answers requests like a bot until "matchFinished".
  void playToEnd();
  // Drops the TCP connection without a closing handshake.
  void dropConnection();
  bool closedByServer();

  std::vector<ServerMessage> received;

 private:
  std::optional<AnyRequest> _unanswered;  // the last request, until an answer with its id goes out
  boost::asio::io_context _io;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> _ws;
  int _timeoutSeconds;
};

// Plays each client's seat on its own thread until the match is over.
void playTogether(std::vector<WsClient*> clients);

}  // namespace tolvan::server::testing
