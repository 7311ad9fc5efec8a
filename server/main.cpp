// tolvan-server: the online game server. One io_context thread runs every
// session and every table; see README.md for the options and deployment.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>
#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "async/launch.h"
#include "asio_executor.h"
#include "lobby.h"
#include "master_admission.h"
#include "computer_seats.h"
#include "descriptors.h"
#include "server_log.h"
#include "redis_directory.h"
#include "session.h"

namespace {

constexpr const char* kUsage =
    "usage: tolvan-server [--listen HOST:PORT] [--grace-ms N] [--idle-ms N] [--stuck-ms N] [--turn-ms N] [--max-tables N] "
    "[--max-tables-per-connection N] [--max-tables-per-address N] [--open-rate N] [--open-burst N] "
    "[--max-connections N] [--max-per-address N] [--rate N] [--burst N] [--models DIR] [--neural-workers N] "
    "[--neural-queue N] [--neural-timeout-ms N] [--directory redis://[USER@]HOST:PORT] [--directory-password-file FILE] "
    "[--node-listen HOST:PORT] "
    "[--node-address HOST:PORT] [--node-secret-file FILE] [--node-ttl-ms N] [--drain-ms N] [--quiet]";

std::int64_t number(const std::string& text) {
  std::size_t used = 0;
  const long long v = std::stoll(text, &used);
  if (used != text.size() || v < 0) throw std::invalid_argument(text);
  return v;
}

// A secret kept in a file, never on the command line: one line of printable
// text of minChars to 1024 characters.
std::string readSecretFile(const std::string& path, std::size_t minChars, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  if (!in.good() && !in.eof()) throw std::invalid_argument("the " + what + " file cannot be read");
  if (text.size() < minChars || text.size() > 1024 || !printable) {
    throw std::invalid_argument("the " + what + " file must hold " + std::to_string(minChars) +
                                " to 1024 printable characters");
  }
  return text;
}

boost::asio::ip::tcp::endpoint endpointOf(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument(text);
  return {boost::asio::ip::make_address(text.substr(0, colon)),
          static_cast<unsigned short>(number(text.substr(colon + 1)))};
}

tolvan::server::ServerSettings parse(int argc, char** argv) {
  tolvan::server::ServerSettings s;
  std::string secretFile;
  std::string passwordFile;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--quiet") {
      s.quiet = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument(name);
    const std::string value = argv[++i];
    // A later option wins, so scripts can append to a default command line.
    if (name == "--listen") s.listen = value;
    else if (name == "--grace-ms") s.graceMs = number(value);
    else if (name == "--idle-ms") s.idleMs = number(value);
    else if (name == "--stuck-ms") s.stuckMs = number(value);
    else if (name == "--turn-ms") s.turnMs = number(value);
    else if (name == "--max-tables") s.maxTables = static_cast<std::size_t>(number(value));
    else if (name == "--max-tables-per-connection") s.maxTablesPerConnection = static_cast<std::size_t>(number(value));
    else if (name == "--max-tables-per-address") s.maxTablesPerAddress = static_cast<std::size_t>(number(value));
    else if (name == "--open-rate") s.tablesPerMinute = static_cast<double>(number(value));
    else if (name == "--open-burst") s.tableBurst = static_cast<double>(number(value));
    else if (name == "--max-connections") s.maxConnections = static_cast<std::size_t>(number(value));
    else if (name == "--max-per-address") s.maxConnectionsPerAddress = static_cast<std::size_t>(number(value));
    else if (name == "--rate") s.messagesPerSecond = static_cast<double>(number(value));
    else if (name == "--burst") s.messageBurst = static_cast<double>(number(value));
    else if (name == "--models") s.modelFolder = value;
    else if (name == "--neural-workers") s.neuralWorkers = static_cast<int>(number(value));
    else if (name == "--neural-queue") s.neuralQueue = static_cast<std::size_t>(number(value));
    else if (name == "--neural-timeout-ms") s.neuralTimeoutMs = number(value);
    else if (name == "--directory") s.directory = value;
    else if (name == "--directory-password-file") passwordFile = value;
    else if (name == "--node-listen") s.nodeListen = value;
    else if (name == "--node-address") s.nodeAddress = value;
    else if (name == "--node-secret-file") secretFile = value;
    else if (name == "--node-ttl-ms") s.nodeTtlMs = number(value);
    else if (name == "--drain-ms") s.drainMs = number(value);
    else throw std::invalid_argument(name);
  }
  if (s.drainMs < 0) s.drainMs = s.directory.empty() ? 0 : 300'000;
  if (!s.directory.empty()) {
    if (secretFile.empty()) throw std::invalid_argument("--directory needs --node-secret-file");
    s.nodeSecret = readSecretFile(secretFile, 32, "node secret");
    if (!passwordFile.empty()) s.directoryPassword = readSecretFile(passwordFile, 1, "directory password");
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  namespace net = boost::asio;
  using namespace tolvan::server;
  ServerSettings settings;
  net::ip::tcp::endpoint endpoint;
  try {
    settings = parse(argc, argv);
    const auto colon = settings.listen.rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument(settings.listen);
    endpoint = {net::ip::make_address(settings.listen.substr(0, colon)),
                static_cast<unsigned short>(number(settings.listen.substr(colon + 1)))};
  } catch (const std::exception& e) {
    std::cerr << kUsage << " (" << e.what() << ")\n";
    return 2;
  }
  setLogQuiet(settings.quiet);
  // Every connection costs a descriptor: the limit must fit what the process may open.
  const std::uint64_t descriptors = raiseDescriptorLimit();
  if (const std::size_t fit = connectionsWithin(descriptors, !settings.directory.empty());
      settings.maxConnections > fit) {
    logLine("at most " + std::to_string(fit) + " connections instead of " + std::to_string(settings.maxConnections) +
            ": the process may open only " + std::to_string(descriptors) + " descriptors");
    settings.maxConnections = fit;
  }

  net::io_context io(1);
  AsioExecutor executor(io);
  // The models load on the neural workers before the first table can open;
  // when they cannot be read, Master seats play the classic opponent.
  auto neural = std::make_shared<std::shared_ptr<tolvan::NeuralService>>();
  {
    auto busy = net::make_work_guard(io);
    tolvan::Completion<void> loaded = tolvan::launch(executor, loadMasterModels(executor, settings, neural));
    while (!loaded.isDone() && io.run_one() > 0) {
    }
  }
  io.restart();
  // In a group of nodes, the link listener is bound first: its address is
  // what the directory tells the other nodes.
  net::ip::tcp::acceptor nodeAcceptor(io);
  std::unique_ptr<RedisDirectory> directory;
  if (!settings.directory.empty()) {
    try {
      const auto nodeEndpoint = endpointOf(settings.nodeListen);
      nodeAcceptor.open(nodeEndpoint.protocol());
      nodeAcceptor.set_option(net::socket_base::reuse_address(true));
      nodeAcceptor.bind(nodeEndpoint);
      nodeAcceptor.listen(net::socket_base::max_listen_connections);
    } catch (const std::exception& e) {
      std::cerr << "tolvan-server: cannot listen on " << settings.nodeListen << ": " << e.what() << '\n';
      return 1;
    }
    const auto nodeBound = nodeAcceptor.local_endpoint();
    std::string advertised = settings.nodeAddress;
    if (advertised.empty()) {
      if (nodeBound.address().is_unspecified()) {
        std::cerr << "tolvan-server: --node-listen on every address needs --node-address\n";
        return 2;
      }
      advertised = nodeBound.address().to_string() + ":" + std::to_string(nodeBound.port());
    }
    // A link proves the secret for this very address (node_link.h).
    settings.nodeAddress = advertised;
    try {
      RedisAddress redis = parseRedisUrl(settings.directory);
      redis.password = settings.directoryPassword;
      directory = std::make_unique<RedisDirectory>(executor, std::move(redis), advertised,
                                                   std::max<std::int64_t>(settings.nodeTtlMs, 300));
    } catch (const std::invalid_argument& e) {
      std::cerr << kUsage << " (" << e.what() << ")\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "tolvan-server: " << e.what() << " at " << settings.directory << '\n';
      return 1;
    }
    logLine("node " + directory->nodeId() + " takes links on " + advertised);
  }
  Lobby lobby(executor, settings, computerSeats(neural), directory.get());
  MasterAdmission masterAdmission(executor, neural, [&lobby] { return lobby.masterSeats(nullptr, true); });
  lobby.setMasterAdmission(&masterAdmission);
  Listener listener(io, lobby);
  Listener nodeListener(io, lobby, true);
  if (directory) nodeListener.adopt(std::move(nodeAcceptor));
  net::ip::tcp::endpoint bound;
  try {
    bound = listener.listen(endpoint);
  } catch (const std::exception& e) {
    std::cerr << "tolvan-server: cannot listen on " << settings.listen << ": " << e.what() << '\n';
    return 1;
  }
  // Tests and scripts read the port from this first line.
  std::printf("tolvan-server listening on %s:%u\n", bound.address().to_string().c_str(), bound.port());
  std::fflush(stdout);
  logLine("listening on " + bound.address().to_string() + ":" + std::to_string(bound.port()));

  // A first SIGTERM or SIGINT stops taking players and tables; running
  // matches may finish within the drain time. A second one stops at once.
  net::signal_set signals(io, SIGINT, SIGTERM);
  net::steady_timer drainTimer(io);
  std::function<void()> checkDrained;
  std::chrono::steady_clock::time_point deadline;
  checkDrained = [&] {
    if (lobby.runningMatches() == 0 || std::chrono::steady_clock::now() >= deadline) {
      logLine(lobby.runningMatches() == 0 ? "every match has finished" : "the drain time is over");
      // A moment for the last frames to go out.
      drainTimer.expires_after(std::chrono::milliseconds(300));
      drainTimer.async_wait([&](const boost::system::error_code&) { io.stop(); });
      return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(200));
    drainTimer.async_wait([&](const boost::system::error_code& ec) {
      if (!ec) checkDrained();
    });
  };
  signals.async_wait([&](const boost::system::error_code&, int) {
    if (settings.drainMs <= 0 || lobby.runningMatches() == 0) return io.stop();
    logLine("draining: no new tables, " + std::to_string(lobby.runningMatches()) + " matches running");
    listener.stop();
    lobby.drain();
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.drainMs);
    signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
    checkDrained();
  });
  net::co_spawn(io, listener.acceptLoop(), net::detached);
  if (directory) net::co_spawn(io, nodeListener.acceptLoop(), net::detached);
  io.run();
  if (*neural) logLine(neuralSummary(**neural));
  logLine("stopped");
  return 0;
}
