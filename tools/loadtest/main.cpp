// tolvan-loadtest: starts a tolvan-server on 127.0.0.1 (or uses one already
// listening there), opens tables with one to three bot players each (the
// computer fills the rest), plays whole matches, and prints what the server
// managed: matches finished, frames per second, the time from a bot's answer
// to the next event and to its next request (p50, p99), errors and the
// server's memory. Idle clients that never answer can sit beside them.
// With --nodes N it starts a redis-server and N nodes sharing it, and seats
// each table's players on different nodes, so that most of them are relayed.
// Bounded in tables and in seconds; loopback only.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace tolvan;

namespace {

constexpr auto kTuple = net::as_tuple(net::use_awaitable);

struct Options {
  int tables = 100;
  int seconds = 120;
  int skill = 0;
  int port = 0;  // 0: start a server of our own
  int thinkMs = 0;  // how long a bot waits before it answers
  int people = 3;   // bots a table; the computer plays the other seats
  int idle = 0;     // extra clients that open a table, deal, and never answer
  int turnMs = 60'000;  // the server's turn clock, when it is ours
  std::string server = TOLVAN_SERVER_BINARY;
  int nodes = 0;  // 0: one server alone; N: N nodes sharing a redis-server of our own
  std::vector<int> ports;  // where the bots connect, one per node
};

struct Stats {
  long frames = 0;
  long errors = 0;
  long matchesFinished = 0;
  long tablesStarted = 0;
  long playingNow = 0;
  long playingPeak = 0;
  long connectFailures = 0;
  std::vector<double> latenciesMs;  // answer sent -> next event received
  std::vector<double> waitsMs;      // answer sent -> the same bot's next request
  long idleRequests = 0;            // requests the idle clients left unanswered
  long refusedFull = 0;             // tables refused as "server_full" and asked for again
  std::vector<std::string> errorSamples;
};

// Seats of one table meet through this: the host publishes the code, the
// others join with it, and the host deals when both are in.
struct TableMeeting {
  explicit TableMeeting(net::any_io_executor ex) : codeKnown(ex) { codeKnown.expires_at(Clock::time_point::max()); }
  std::string code;
  bool hostFailed = false;
  net::steady_timer codeKnown;
};

ClientMessage answerFor(const AnyRequest& request) {
  if (const auto* w = std::get_if<TakeWidowRequest>(&request)) return TakeWidowAnswer{w->id, true};
  if (const auto* d = std::get_if<DiscardRequest>(&request)) {
    return DiscardAnswer{d->id, CardList(d->hand.begin(), d->hand.begin() + 3)};
  }
  const auto& p = std::get<PlayRequest>(request);
  return PlayAnswer{p.id, p.legalCards[0]};
}

// Temporaries inside co_await expressions trip GCC 12 (see Task), so every
// frame is a named string before it is written.
net::awaitable<bool> sendFrame(websocket::stream<beast::tcp_stream>& ws, std::string text) {
  auto [ec, n] = co_await ws.async_write(net::buffer(text), kTuple);
  co_return !ec;
}

net::awaitable<void> bot(Stats& stats, const Options& o, int port, bool host, bool idle,
                         std::shared_ptr<TableMeeting> meeting) {
  const int skill = o.skill;
  const int thinkMs = o.thinkMs;
  auto ex = co_await net::this_coro::executor;
  websocket::stream<beast::tcp_stream> ws(ex);
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(30));
  auto [connectError] = co_await beast::get_lowest_layer(ws).async_connect(
      tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), kTuple);
  if (connectError) {
    ++stats.connectFailures;
    if (host) meeting->hostFailed = true, meeting->codeKnown.cancel();
    co_return;
  }
  beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
  auto [handshakeError] = co_await ws.async_handshake("127.0.0.1", "/", kTuple);
  beast::get_lowest_layer(ws).expires_never();
  if (handshakeError) {
    ++stats.connectFailures;
    if (host) meeting->hostFailed = true, meeting->codeKnown.cancel();
    co_return;
  }
  ws.text(true);

  if (host) {
    std::string create = encode(CreateRoom{"Host", skill, GameRules{}});
    co_await sendFrame(ws, std::move(create));
  } else {
    while (meeting->code.empty() && !meeting->hostFailed) co_await meeting->codeKnown.async_wait(kTuple);
    if (meeting->code.empty()) co_return;
    std::string join = encode(JoinRoom{meeting->code, "Guest"});
    co_await sendFrame(ws, std::move(join));
  }

  bool started = false;
  std::optional<Clock::time_point> answeredAt;
  std::optional<Clock::time_point> waitFrom;  // until this bot's next request
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, n] = co_await ws.async_read(buffer, kTuple);
    if (ec) {
      if (started) ++stats.errors, stats.errorSamples.push_back("connection lost: " + ec.message());
      break;
    }
    ++stats.frames;
    const std::string text = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    // Most frames are plain events: counting them needs no decoding, which
    // keeps the bots' own thread from being what is measured.
    if (text.rfind(R"({"v":2,"type":"event")", 0) == 0 && text.find("matchFinished") == std::string::npos) {
      if (answeredAt) {
        stats.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *answeredAt).count());
        answeredAt.reset();
      }
      continue;
    }
    ServerMessage message;
    try {
      message = decodeServerMessage(text);
    } catch (const std::exception& e) {
      ++stats.errors;
      stats.errorSamples.push_back(e.what());
      continue;
    }
    if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
      if (host && meeting->code.empty()) {
        meeting->code = room->code;
        meeting->codeKnown.cancel();
      }
      const auto seated = std::count_if(room->seats.begin(), room->seats.end(),
                                        [](const SeatDto& s) { return !s.isAi && s.connected; });
      const bool full = seated >= (idle ? 1 : o.people);
      if (host && full && !room->started && !started) {
        started = true;
        std::string start = encode(StartGame{});
        co_await sendFrame(ws, std::move(start));
      }
    } else if (std::holds_alternative<GameStartedMsg>(message)) {
      started = true;
      if (host && !idle) {
        ++stats.tablesStarted;
        stats.playingPeak = std::max(stats.playingPeak, ++stats.playingNow);
      }
    } else if (const auto* request = std::get_if<DecisionRequestMsg>(&message)) {
      if (idle) {
        ++stats.idleRequests;
        continue;
      }
      if (waitFrom) {
        stats.waitsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *waitFrom).count());
        waitFrom.reset();
      }
      if (thinkMs > 0) {
        net::steady_timer think(ex, std::chrono::milliseconds(thinkMs));
        co_await think.async_wait(kTuple);
      }
      std::string answer = encode(answerFor(request->request));
      answeredAt = Clock::now();
      waitFrom = answeredAt;
      const bool sent = co_await sendFrame(ws, std::move(answer));
      if (!sent) break;
    } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
      if (answeredAt) {
        stats.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *answeredAt).count());
        answeredAt.reset();
      }
      if (std::holds_alternative<MatchFinishedEvent>(event->event)) {
        if (host && !idle) ++stats.matchesFinished;
        if (host) --stats.playingNow;
        break;
      }
    } else if (const auto* error = std::get_if<ErrorMsg>(&message)) {
      if (host && !started && meeting->code.empty() && error->code == ErrorCode::serverFull) {
        // No room for the table now (a Master table the workers cannot serve
        // in full): a person would try again a little later.
        ++stats.refusedFull;
        net::steady_timer later(ex, std::chrono::seconds(1));
        co_await later.async_wait(kTuple);
        std::string create = encode(CreateRoom{"Host", skill, GameRules{}});
        if (!co_await sendFrame(ws, std::move(create))) break;
        continue;
      }
      ++stats.errors;
      stats.errorSamples.push_back(std::string(wireText(error->code)) + ": " + error->message);
    }
  }
  beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(2));
  co_await ws.async_close(websocket::close_code::normal, kTuple);
}

// User plus system CPU seconds of a process.
double cpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long memoryKb(int pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Starts the server on an ephemeral loopback port with limits fit for bots;
// its log goes to logPath.
int startServer(const Options& o, int& port, const std::string& logPath, const std::vector<std::string>& extra = {}) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const int pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFd >= 0) dup2(logFd, STDERR_FILENO);
    close(out[0]);
    const std::string tables = std::to_string(o.tables + o.idle + 10);
    const std::string conns = std::to_string(3 * o.tables + o.idle + 100);
    const std::string turn = std::to_string(o.turnMs);
    std::vector<std::string> args = {o.server, "--listen", "127.0.0.1:0", "--max-tables", tables,
                                     "--max-connections", conns, "--max-per-address", conns,
                                     "--max-tables-per-address", tables, "--open-rate", "1000000",
                                     "--open-burst", tables, "--rate", "100000", "--burst", "100000",
                                     "--turn-ms", turn, "--drain-ms", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  close(out[0]);
  const auto colon = line.rfind(':');
  if (colon == std::string::npos) return -1;
  port = std::stoi(line.substr(colon + 1));
  return pid;
}

// A redis-server of our own for a group of nodes: a free loopback port, no
// persistence, a temporary folder. Returns its pid, or -1.
int startRedis(int& port, const std::string& folder) {
  {
    net::io_context io;
    tcp::acceptor probe(io, {net::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }
  const int pid = fork();
  if (pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string portText = std::to_string(port);
    execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
           "--appendonly", "no", "--dir", folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it takes a connection; bounded.
  for (int i = 0; i < 250; ++i) {
    net::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (!ec) return pid;
    usleep(20'000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The server's closing line on its Master seats, if it wrote one.
std::string neuralLine(const std::string& logPath) {
  std::ifstream in(logPath);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    if (const auto at = line.find("neural: "); at != std::string::npos) found = line.substr(at);
  }
  return found;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--tables") o.tables = std::max(1, std::stoi(value));
    else if (name == "--seconds") o.seconds = std::max(1, std::stoi(value));
    else if (name == "--skill") o.skill = std::clamp(std::stoi(value), 0, 3);
    else if (name == "--strength") o.skill = value == "master" ? 3 : value == "hard" ? 2 : value == "normal" ? 1 : 0;
    else if (name == "--people") o.people = std::clamp(std::stoi(value), 1, 3);
    else if (name == "--idle") o.idle = std::max(0, std::stoi(value));
    else if (name == "--turn-ms") o.turnMs = std::max(1, std::stoi(value));
    else if (name == "--port") o.port = std::stoi(value);
    else if (name == "--think-ms") o.thinkMs = std::max(0, std::stoi(value));
    else if (name == "--server") o.server = value;
    else if (name == "--nodes") o.nodes = std::clamp(std::stoi(value), 1, 8);
    else {
      std::cerr << "usage: tolvan-loadtest [--tables N] [--seconds S] [--skill 0-3 | --strength easy|normal|hard|master] "
                   "[--people 1-3] [--idle N] [--turn-ms T] [--think-ms T] [--port P | --server PATH] [--nodes N]\n";
      return 2;
    }
  }
  // Three sockets a table, plus the server's own when it runs beside us.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  std::vector<int> serverPids;
  int redisPid = -1;
  const std::string logPath = "/tmp/tolvan-loadtest-server-" + std::to_string(getpid()) + ".log";
  const std::string groupFolder = "/tmp/tolvan-loadtest-group-" + std::to_string(getpid());
  std::vector<std::string> groupArgs;
  if (o.nodes > 0 && o.port == 0) {
    int redisPort = 0;
    mkdir(groupFolder.c_str(), 0700);
    redisPid = startRedis(redisPort, groupFolder);
    if (redisPid < 0) {
      std::cerr << "tolvan-loadtest: could not start redis-server\n";
      return 1;
    }
    const std::string secretPath = groupFolder + "/node-secret";
    std::random_device random;
    std::ofstream secret(secretPath);
    for (int i = 0; i < 4; ++i) secret << std::hex << random() << random();
    secret << '\n';
    groupArgs = {"--directory", "redis://127.0.0.1:" + std::to_string(redisPort), "--node-secret-file", secretPath};
  }
  if (o.port == 0) {
    for (int n = 0; n < std::max(1, o.nodes); ++n) {
      int port = 0;
      const int pid = startServer(o, port, logPath + (n ? "." + std::to_string(n) : ""), groupArgs);
      if (pid < 0) {
        std::cerr << "tolvan-loadtest: could not start " << o.server << '\n';
        return 1;
      }
      serverPids.push_back(pid);
      o.ports.push_back(port);
    }
  } else {
    o.ports.push_back(o.port);
  }
  const int serverPid = serverPids.empty() ? -1 : serverPids.front();

  net::io_context io(1);
  Stats stats;
  const auto begin = Clock::now();
  for (int t = 0; t < o.tables; ++t) {
    auto meeting = std::make_shared<TableMeeting>(io.get_executor());
    // The host on one node, each guest on the next: with several nodes the
    // guests' frames pass through a relay.
    for (int seat = 0; seat < o.people; ++seat) {
      const int port = o.ports[static_cast<std::size_t>(t + seat) % o.ports.size()];
      net::co_spawn(io, bot(stats, o, port, seat == 0, false, meeting), net::detached);
    }
  }
  for (int i = 0; i < o.idle; ++i) {
    const int port = o.ports[static_cast<std::size_t>(i) % o.ports.size()];
    net::co_spawn(io, bot(stats, o, port, true, true, std::make_shared<TableMeeting>(io.get_executor())),
                  net::detached);
  }
  long peakRssKb = 0;
  const auto deadline = begin + std::chrono::seconds(o.seconds);
  while (stats.matchesFinished + stats.connectFailures < o.tables && Clock::now() < deadline && !io.stopped()) {
    io.run_for(std::chrono::milliseconds(200));
    long rss = 0;
    for (const int pid : serverPids) rss += memoryKb(pid, "VmRSS:");
    peakRssKb = std::max(peakRssKb, rss);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  io.stop();

  std::printf("tables %d, started %ld, peak playing at once %ld, matches finished %ld in %.1f s\n", o.tables,
              stats.tablesStarted, stats.playingPeak, stats.matchesFinished, seconds);
  std::printf("frames received %ld (%.0f per second)\n", stats.frames, stats.frames / seconds);
  std::printf("answer to next event: p50 %.2f ms, p99 %.2f ms over %zu answers\n",
              percentile(stats.latenciesMs, 0.5), percentile(stats.latenciesMs, 0.99), stats.latenciesMs.size());
  std::printf("answer to the same player's next request: p50 %.2f ms, p99 %.2f ms over %zu waits\n",
              percentile(stats.waitsMs, 0.5), percentile(stats.waitsMs, 0.99), stats.waitsMs.size());
  if (o.idle > 0) std::printf("idle clients %d left %ld requests unanswered\n", o.idle, stats.idleRequests);
  std::printf("errors %ld, connections refused or failed %ld, tables refused as full and asked again %ld\n",
              stats.errors, stats.connectFailures, stats.refusedFull);
  for (std::size_t i = 0; i < std::min<std::size_t>(3, stats.errorSamples.size()); ++i) {
    std::printf("  e.g. %s\n", stats.errorSamples[i].c_str());
  }
  if (serverPid > 0) {
    double serverCpu = 0;
    for (const int pid : serverPids) serverCpu += cpuSeconds(pid);
    std::printf("server memory: peak resident %.1f MB in all (high-water of the first %.1f MB)\n",
                peakRssKb / 1024.0, memoryKb(serverPid, "VmHWM:") / 1024.0);
    std::printf("cpu: server%s %.1f s, bots %.1f s, over %.1f s of wall time\n", serverPids.size() > 1 ? "s" : "",
                serverCpu, cpuSeconds(getpid()), seconds);
    if (stats.frames > 0) {
      std::printf("server cpu per frame delivered: %.2f us over %zu node%s\n", 1e6 * serverCpu / stats.frames,
                  serverPids.size(), serverPids.size() > 1 ? "s" : "");
    }
    for (const int pid : serverPids) kill(pid, SIGTERM);
    for (const int pid : serverPids) waitpid(pid, nullptr, 0);
    if (const std::string neural = neuralLine(logPath); !neural.empty()) {
      std::printf("%s\n", neural.c_str());
      std::size_t asked = 0, full = 0, cheaper = 0;
      if (std::sscanf(neural.c_str(), "neural: %zu Master cards: %zu by a full search, %zu by a cheaper search", &asked,
                      &full, &cheaper) == 3 &&
          asked > 0) {
        std::printf("Master cards played by Master: %.1f %% (%.1f %% by a full search, %.1f %% by the cheaper one)\n",
                    100.0 * static_cast<double>(full + cheaper) / static_cast<double>(asked),
                    100.0 * static_cast<double>(full) / static_cast<double>(asked),
                    100.0 * static_cast<double>(cheaper) / static_cast<double>(asked));
      }
    }
    for (std::size_t n = 0; n < serverPids.size(); ++n) {
      std::remove((logPath + (n ? "." + std::to_string(n) : "")).c_str());
    }
  }
  if (redisPid > 0) {
    kill(redisPid, SIGTERM);
    waitpid(redisPid, nullptr, 0);
    std::filesystem::remove_all(groupFolder);
  }
  const bool ok = stats.matchesFinished == o.tables && stats.errors == 0;
  return ok ? 0 : 1;
}
