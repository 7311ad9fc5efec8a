/*
 * Runs the server binary as a child process, plays against it over WebSocket, and checks what it
 * sends. ServerProcess forks the server, learns its port from the first line on stdout and sends
 * stderr to a log file that tests search. A WsClient connects to that port. Its next() is the one
 * place frames are read: it stores each decoded message in received and remembers the latest
 * unanswered request, which send() clears and playToEnd() answers through botAnswer().
 * hiddenCardBreach() then replays such a list of frames to find anything a seat should not have
 * been shown.
 */
#include "server_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace tolvan::server::testing {

// The answer depends on the request alone, so equal requests get equal answers. The widow is
// always taken. A discard gives up the first three cards, so the hand must hold at least three,
// and a play needs at least one legal card.
ClientMessage botAnswer(const AnyRequest& request) {
  if (const auto* w = std::get_if<TakeWidowRequest>(&request)) return TakeWidowAnswer{w->id, true};
  if (const auto* d = std::get_if<DiscardRequest>(&request)) {
    return DiscardAnswer{d->id, CardList(d->hand.begin(), d->hand.begin() + 3)};
  }
  const auto& p = std::get<PlayRequest>(request);
  return PlayAnswer{p.id, p.legalCards[0]};
}

// Replays the frames in the order received, keeping what the seat may know so far, and returns the
// first breach as text, or "" when there is none. Until a DealEvent arrives nothing counts as
// known, so a request's hand shown before it is reported.
std::string hiddenCardBreach(const std::vector<ServerMessage>& frames, int seat) {
  std::set<int> own;      // dealt to this seat, or the widow it owned this round
  std::set<int> visible;  // played openly this round
  // The card points this seat may know of each seat this round: the tricks
  // they won, a refused widow's, and its own put-back's.
  std::array<int, 3> known{};
  auto seen = [&](Card c, const char* where) -> std::string {
    if (own.count(c.number()) || visible.count(c.number())) return "";
    return std::string("seat ") + std::to_string(seat) + " was shown card " + std::to_string(c.number()) +
           " in " + where;
  };
  for (const ServerMessage& m : frames) {
    if (const auto* e = std::get_if<GameEventMsg>(&m)) {
      std::string breach;
      std::visit(
          [&](const auto& ev) {
            using E = std::decay_t<decltype(ev)>;
            if constexpr (std::is_same_v<E, DealEvent>) {
              // Knowledge lasts one round: without this reset, a card seen in an earlier round
              // would excuse a leak in this one.
              own.clear();
              visible.clear();
              known = {0, 0, 0};
              for (Card c : ev.hand) own.insert(c.number());
            } else if constexpr (std::is_same_v<E, WidowOwnerEvent>) {
              if (ev.widow && ev.seat != seat) breach = "another seat's widow shown to seat " + std::to_string(seat);
              if (ev.widow) {
                for (Card c : *ev.widow) own.insert(c.number());
              }
            } else if constexpr (std::is_same_v<E, WidowDecisionEvent>) {
              if (ev.taken && ev.seat != seat && ev.points != 0) {
                breach = "the points of another seat's taken widow shown to seat " + std::to_string(seat);
              }
              // A refused widow's points are open to everyone and count for the seat in the event.
              // A taken widow's points may reach its owner but are not added here.
              if (!ev.taken && ev.seat >= 0 && ev.seat < 3) known[static_cast<std::size_t>(ev.seat)] += ev.points;
            } else if constexpr (std::is_same_v<E, DiscardEvent>) {
              if (ev.cards && ev.seat != seat) breach = "another seat's put-back shown to seat " + std::to_string(seat);
              if (ev.seat != seat && ev.points != 0) {
                breach = "the points of another seat's put-back shown to seat " + std::to_string(seat);
              }
              // Only the seat's own put-back enters the known points. Another seat's must arrive
              // as 0, which the check above enforces.
              if (ev.seat == seat) known[static_cast<std::size_t>(seat)] += ev.points;
              if (ev.cards) {
                for (Card c : *ev.cards) {
                  if (breach.empty()) breach = seen(c, "a put-back");
                }
              }
            } else if constexpr (std::is_same_v<E, CardPlayedEvent>) {
              visible.insert(ev.card.number());
            } else if constexpr (std::is_same_v<E, TrickWonEvent>) {
              if (ev.seat >= 0 && ev.seat < 3) known[static_cast<std::size_t>(ev.seat)] += ev.points;
            }
          },
          e->event);
      if (!breach.empty()) return breach;
    } else if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) {
      const DecisionRequest& base = requestBase(r->request);
      if (base.seat != seat) return "a request for seat " + std::to_string(base.seat) + " went to " + std::to_string(seat);
      std::string breach;
      std::visit(
          [&](const auto& req) {
            for (Card c : req.hand) {
              if (breach.empty()) breach = seen(c, "a request's hand");
            }
          },
          r->request);
      // Running points hold what this seat has seen counted, and nothing else.
      if (const auto* play = std::get_if<PlayRequest>(&r->request); play && breach.empty()) {
        // The match must be exact, so points left out are reported as well as points leaked. If
        // seat 1 refused a widow worth 5 and seat 2 won a trick worth 14, known is {0, 5, 14} and
        // the request must carry just that.
        if (play->trickPoints != std::vector<int>(known.begin(), known.end())) {
          breach = "seat " + std::to_string(seat) + " was told points it has not seen counted";
        }
      }
      if (!breach.empty()) return breach;
    } else if (const auto* t = std::get_if<SessionTokenMsg>(&m)) {
      if (t->seat != seat) return "a token for seat " + std::to_string(t->seat);
    }
  }
  return "";
}

// Returns only once the server has printed its port, so a test can connect at once. Port 0 in
// --listen lets the system choose a free one.
ServerProcess::ServerProcess(const std::vector<std::string>& extraArgs, std::optional<std::pair<long, long>> openFiles) {
  static int serial = 0;
  // The process id and the serial keep log files apart, both between test processes running side
  // by side and between servers within one.
  _logPath = "server_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".log";
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  // Bots answer at machine speed, far above the rate a person can reach.
  std::vector<std::string> args = {TOLVAN_SERVER_BINARY, "--listen", "127.0.0.1:0", "--rate", "10000", "--burst", "10000"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  _pid = fork();
  if (_pid == 0) {
    if (openFiles) {
      // Set in the child, after the fork, so the limit binds the server and not the test process.
      const rlimit limit{static_cast<rlim_t>(openFiles->first), static_cast<rlim_t>(openFiles->second)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    dup2(out[1], STDOUT_FILENO);
    const int logFd = open(_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFd >= 0) dup2(logFd, STDERR_FILENO);
    close(out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers the child
    // copied from the test process.
    _exit(127);
  }
  // The parent must give up its write end, or the read below would never see end of file if the
  // server died before printing a line.
  close(out[1]);
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  const auto colon = line.rfind(':');
  if (line.rfind("tolvan-server listening on 127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    close(out[0]);
    throw std::runtime_error("the server did not start: " + line);
  }
  _port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
  // The second line is awaited only when an admin port was asked for, since otherwise the read
  // could wait for a line that does not come.
  if (std::find(extraArgs.begin(), extraArgs.end(), "--admin-listen") != extraArgs.end()) {
    std::string admin;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') admin += ch;
    if (admin.rfind("tolvan-server admin on ", 0) != 0) throw std::runtime_error("no admin port: " + admin);
    _adminPort = static_cast<unsigned short>(std::stoi(admin.substr(admin.rfind(':') + 1)));
  }
  close(out[0]);
}

// Runs the binary to its end and returns its exit code, or -1 if a signal ended it, with all it
// wrote to stderr. The pipe is drained before waitpid, because a child blocked on a full pipe
// would never exit.
std::pair<int, std::string> runServer(std::vector<std::string> args) {
  int err[2];
  if (pipe(err) != 0) throw std::runtime_error("pipe failed");
  args.insert(args.begin(), TOLVAN_SERVER_BINARY);
  const int pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char ch;
  while (read(err[0], &ch, 1) == 1) text += ch;
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// Binding to port 0 makes the system pick a port. The acceptor releases it on return, so the
// caller can listen there.
unsigned short freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// Polls every 20 ms and asks once more after the deadline, so even 0 seconds gives one check.
bool eventually(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// The newline before and the space after make the whole series name match, not the tail or start
// of a longer one. The 2 skips both: in "\nup 5", "up" is found at 0 and the number starts at 4. A
// missing series gives -1.
double metricSample(const std::string& metrics, const std::string& series) {
  const auto at = metrics.find("\n" + series + " ");
  return at == std::string::npos ? -1 : std::stod(metrics.substr(at + series.size() + 2));
}

// A failure to connect, write or read gives status 0, which no HTTP response carries.
std::pair<int, std::string> httpGet(unsigned short port, const std::string& target) {
  namespace net = boost::asio;
  namespace http = boost::beast::http;
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({net::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return {0, ""};
  timeval limit{10, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "127.0.0.1");
  http::write(socket, request, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!ec) http::read(socket, buffer, response, ec);
  if (ec) return {0, ""};
  return {static_cast<int>(response.result_int()), response.body()};
}

ServerProcess::~ServerProcess() {
  stop();
  std::remove(_logPath.c_str());
}

// Waits for the server to exit, so its log is complete afterwards. Setting _pid to -1 makes a
// second call, such as the destructor's, do nothing.
void ServerProcess::stop() {
  if (_pid <= 0) return;
  kill(_pid, SIGTERM);
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}

// Only signals and keeps _pid, so exited() or stop() can still collect the process.
void ServerProcess::terminate() {
  if (_pid > 0) kill(_pid, SIGTERM);
}

// Each try rereads the whole file and sleeps 20 ms, so 50 tries make a second. With 0 seconds it
// never looks and returns false.
bool ServerProcess::logs(const std::string& text, int seconds) const {
  for (int i = 0; i < seconds * 50; ++i) {
    if (log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// waitpid with WNOHANG returns 0 while the server runs. Once it has collected the process, _pid
// becomes -1, so later calls return true without waiting again.
bool ServerProcess::exited() {
  if (_pid > 0 && waitpid(_pid, nullptr, WNOHANG) == _pid) _pid = -1;
  return _pid <= 0;
}

std::string ServerProcess::log() const {
  std::ifstream in(_logPath);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

WsClient::WsClient(unsigned short port, int timeoutSeconds) : _ws(_io), _timeoutSeconds(timeoutSeconds) {
  namespace net = boost::asio;
  _ws.next_layer().connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  _ws.next_layer().set_option(net::ip::tcp::no_delay(true));
  _ws.read_message_max(1 << 20);
  _ws.handshake("127.0.0.1", "/");
  _ws.text(true);
}

WsClient::WsClient(unsigned short port, const ClientRoute& route) : _ws(_io), _timeoutSeconds(20) {
  namespace net = boost::asio;
  auto& socket = _ws.next_layer();
  socket.open(net::ip::tcp::v4());
  // Binding before connecting fixes the source address the server sees; port 0 leaves the port to
  // the system.
  socket.bind({net::ip::make_address(route.from), 0});
  socket.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  socket.set_option(net::ip::tcp::no_delay(true));
  // The prelude goes out as raw bytes ahead of the WebSocket handshake.
  if (!route.prelude.empty()) net::write(socket, net::buffer(route.prelude));
  const std::string forwardedFor = route.forwardedFor;
  _ws.set_option(boost::beast::websocket::stream_base::decorator([forwardedFor](auto& request) {
    if (!forwardedFor.empty()) request.set("X-Forwarded-For", forwardedFor);
  }));
  timeval limit{_timeoutSeconds, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  _ws.read_message_max(1 << 20);
  _ws.handshake("127.0.0.1", "/");
  _ws.text(true);
}

void WsClient::sendText(const std::string& text) { _ws.write(boost::asio::buffer(text)); }

void WsClient::send(const ClientMessage& message) {
  std::visit(
      [&](const auto& m) {
        // Only message types with an id can answer a request. An id other than the open request's
        // leaves _unanswered set, so playToEnd() will still answer it.
        if constexpr (requires { m.id; }) {
          if (_unanswered && requestBase(*_unanswered).id == m.id) _unanswered.reset();
        }
      },
      message);
  sendText(encode(message));
}

ServerMessage WsClient::next() {
  // An asynchronous read run for a bounded time: a silent server fails the
  // test instead of hanging it.
  boost::beast::flat_buffer buffer;
  boost::system::error_code error;
  bool done = false;
  _ws.async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
    error = ec;
    done = true;
  });
  // A finished run leaves the io_context stopped, and it would run nothing more without a restart.
  _io.restart();
  _io.run_for(std::chrono::seconds(_timeoutSeconds));
  if (!done) {
    boost::system::error_code ignored;
    _ws.next_layer().cancel(ignored);
    _io.restart();
    // The cancelled read's handler refers to locals of this call, so it has to run before the
    // exception unwinds them.
    _io.run();
    throw std::runtime_error("no frame from the server in time");
  }
  if (error) throw boost::system::system_error(error);
  const std::string text = boost::beast::buffers_to_string(buffer.data());
  if (text.size() > kMaxFrameChars) throw std::runtime_error("the server sent a frame past the limit");
  ServerMessage m = decodeServerMessage(text);
  if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) _unanswered = r->request;
  received.push_back(m);
  return m;
}

void WsClient::playToEnd() {
  // A request read while waiting for something else is answered first.
  if (_unanswered) send(botAnswer(*_unanswered));
  for (;;) {
    const ServerMessage m = next();
    if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) send(botAnswer(r->request));
    if (const auto* e = std::get_if<GameEventMsg>(&m); e && std::holds_alternative<MatchFinishedEvent>(e->event)) {
      return;
    }
  }
}

// Closes the TCP socket without a WebSocket close frame, as a lost connection would look.
void WsClient::dropConnection() {
  boost::system::error_code ignored;
  _ws.next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  _ws.next_layer().close(ignored);
}

// Reads on until an error, so frames still on the way land in received. A timeout from next() is a
// plain runtime_error and passes through to the caller.
bool WsClient::closedByServer() {
  try {
    for (;;) next();
  } catch (const boost::system::system_error& e) {
    return e.code() == boost::beast::websocket::error::closed || e.code() == boost::asio::error::eof ||
           e.code() == boost::asio::error::connection_reset;
  }
}

// Each client needs its own thread because playToEnd() blocks while other seats move. An exception
// leaving a thread would end the process, so each is kept in its own slot, and the first by index
// is thrown after all threads are joined.
void playTogether(std::vector<WsClient*> clients) {
  std::vector<std::thread> threads;
  std::vector<std::string> failures(clients.size());
  for (std::size_t i = 0; i < clients.size(); ++i) {
    threads.emplace_back([&, i] {
      try {
        clients[i]->playToEnd();
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& f : failures) {
    if (!f.empty()) throw std::runtime_error("a player stopped: " + f);
  }
}

}  // namespace tolvan::server::testing
