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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bot.h"
#include "processes.h"
#include "protocol/error_code.h"

namespace net = boost::asio;
using namespace tolvan::loadtest;

namespace {

// The processes of one run: the server or its nodes, and their Redis.
struct Processes {
  std::vector<int> serverPids;
  int redisPid = -1;
  std::string logPath;
  std::string groupFolder;
};

// The log of node n: the first has the plain name.
std::string logOf(const Processes& p, std::size_t n) {
  std::string path = p.logPath;
  if (n > 0) path.append(".").append(std::to_string(n));
  return path;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--metrics") {
      o.metrics = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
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
    else return std::nullopt;
  }
  return o;
}

// Starts the server, or a redis-server and the nodes of a group, unless the
// bots use a server already listening; fills o.ports. False when one failed.
bool startProcesses(Options& o, Processes& p) {
  p.logPath = "/tmp/tolvan-loadtest-server-" + std::to_string(getpid()) + ".log";
  p.groupFolder = "/tmp/tolvan-loadtest-group-" + std::to_string(getpid());
  if (o.port != 0) {
    o.ports.push_back(o.port);
    return true;
  }
  std::vector<std::string> groupArgs;
  if (o.nodes > 0) {
    int redisPort = 0;
    mkdir(p.groupFolder.c_str(), 0700);
    p.redisPid = startRedis(redisPort, p.groupFolder);
    if (p.redisPid < 0) {
      std::cerr << "tolvan-loadtest: could not start redis-server\n";
      return false;
    }
    const std::string secretPath = p.groupFolder + "/node-secret";
    std::random_device random;
    std::ofstream secret(secretPath);
    for (int i = 0; i < 4; ++i) secret << std::hex << random() << random();
    secret << '\n';
    groupArgs = {"--directory", "redis://127.0.0.1:" + std::to_string(redisPort), "--node-secret-file", secretPath};
  }
  for (int n = 0; n < std::max(1, o.nodes); ++n) {
    int port = 0;
    int adminPort = 0;
    const int pid = startServer(o, port, adminPort, logOf(p, static_cast<std::size_t>(n)), groupArgs);
    if (pid < 0) {
      std::cerr << "tolvan-loadtest: could not start " << o.server << '\n';
      return false;
    }
    p.serverPids.push_back(pid);
    o.ports.push_back(port);
    if (adminPort > 0) o.adminPorts.push_back(adminPort);
  }
  return true;
}

// Seats every table's bots and the idle clients, and runs them until every
// match is over or the time is up. The wall time taken, in seconds.
double runBots(const Options& o, const Processes& p, Stats& stats, long& peakRssKb) {
  net::io_context io(1);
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
  const auto deadline = begin + std::chrono::seconds(o.seconds);
  auto nextScrape = begin + std::chrono::seconds(1);
  while (stats.matchesFinished + stats.connectFailures < o.tables && Clock::now() < deadline && !io.stopped()) {
    io.run_for(std::chrono::milliseconds(200));
    // As a busy Prometheus would: every node once a second.
    if (Clock::now() >= nextScrape) {
      for (const int port : o.adminPorts) stats.scrapedBytes += scrapeMetrics(port), ++stats.scrapes;
      nextScrape += std::chrono::seconds(1);
    }
    long rss = 0;
    for (const int pid : p.serverPids) rss += memoryKb(pid, "VmRSS:");
    peakRssKb = std::max(peakRssKb, rss);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  io.stop();
  return seconds;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void printBots(const Options& o, const Stats& stats, double seconds) {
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
  if (o.metrics) std::printf("metrics scraped %ld times, %zu bytes in all\n", stats.scrapes, stats.scrapedBytes);
}

// What the servers cost, then their closing line on Master seats; stops them.
void reportAndStopServers(const Processes& p, const Stats& stats, double seconds, long peakRssKb) {
  const int serverPid = p.serverPids.front();
  double serverCpu = 0;
  for (const int pid : p.serverPids) serverCpu += cpuSeconds(pid);
  std::printf("server memory: peak resident %.1f MB in all (high-water of the first %.1f MB)\n", peakRssKb / 1024.0,
              memoryKb(serverPid, "VmHWM:") / 1024.0);
  std::printf("cpu: server%s %.1f s, bots %.1f s, over %.1f s of wall time\n", p.serverPids.size() > 1 ? "s" : "",
              serverCpu, cpuSeconds(getpid()), seconds);
  if (stats.frames > 0) {
    std::printf("server cpu per frame delivered: %.2f us over %zu node%s\n", 1e6 * serverCpu / stats.frames,
                p.serverPids.size(), p.serverPids.size() > 1 ? "s" : "");
  }
  for (const int pid : p.serverPids) kill(pid, SIGTERM);
  for (const int pid : p.serverPids) waitpid(pid, nullptr, 0);
  if (const std::string neural = neuralLine(p.logPath); !neural.empty()) {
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
  for (std::size_t n = 0; n < p.serverPids.size(); ++n) {
    std::remove(logOf(p, n).c_str());
  }
}

void stopRedis(const Processes& p) {
  if (p.redisPid <= 0) return;
  kill(p.redisPid, SIGTERM);
  waitpid(p.redisPid, nullptr, 0);
  std::filesystem::remove_all(p.groupFolder);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: tolvan-loadtest [--tables N] [--seconds S] [--skill 0-3 | --strength easy|normal|hard|master] "
                 "[--people 1-3] [--idle N] [--turn-ms T] [--think-ms T] [--port P | --server PATH] [--nodes N] "
                 "[--metrics]\n";
    return 2;
  }
  Options& o = *options;
  // Three sockets a table, plus the server's own when it runs beside us.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  Processes processes;
  if (!startProcesses(o, processes)) return 1;
  Stats stats;
  long peakRssKb = 0;
  const double seconds = runBots(o, processes, stats, peakRssKb);
  printBots(o, stats, seconds);
  if (!processes.serverPids.empty()) reportAndStopServers(processes, stats, seconds, peakRssKb);
  stopRedis(processes);
  const bool ok = stats.matchesFinished == o.tables && stats.errors == 0;
  return ok ? 0 : 1;
}
