// tolvan-server: the online game server. One io_context thread runs every
// session and every table; see README.md for the options and deployment.
// main walks the start in named steps: options, descriptors, models, the
// group of nodes, the listeners, then the loop until a signal drains it.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "admin_listener.h"
#include "async/launch.h"
#include "asio_executor.h"
#include "lobby.h"
#include "master_admission.h"
#include "computer_seats.h"
#include "descriptors.h"
#include "server_log.h"
#include "server_metrics.h"
#include "server_options.h"
#include "redis_directory.h"
#include "session.h"

namespace {

namespace net = boost::asio;
using namespace tolvan::server;
constexpr auto kTuple = net::as_tuple(net::use_awaitable);

// Every connection costs a descriptor: the limit must fit what the process may open.
void fitConnectionsToDescriptors(ServerSettings& settings) {
  const std::uint64_t descriptors = raiseDescriptorLimit();
  if (const std::size_t fit = connectionsWithin(descriptors, !settings.directory.empty());
      settings.maxConnections > fit) {
    logLine("at most " + std::to_string(fit) + " connections instead of " + std::to_string(settings.maxConnections) +
            ": the process may open only " + std::to_string(descriptors) + " descriptors");
    settings.maxConnections = fit;
  }
}

// The models load on the neural workers before the first table can open;
// when they cannot be read, Master seats play the classic opponent.
std::shared_ptr<std::shared_ptr<tolvan::NeuralService>> loadModels(net::io_context& io, AsioExecutor& executor,
                                                                    const ServerSettings& settings) {
  auto neural = std::make_shared<std::shared_ptr<tolvan::NeuralService>>();
  {
    auto busy = net::make_work_guard(io);
    tolvan::Completion<void> loaded = tolvan::launch(executor, loadMasterModels(executor, settings, neural));
    while (!loaded.isDone() && io.run_one() > 0) {
    }
  }
  io.restart();
  return neural;
}

// In a group of nodes, the link listener is bound first: its address is
// what the directory tells the other nodes. The exit code when it fails.
std::optional<int> joinGroup(AsioExecutor& executor, ServerSettings& settings, net::ip::tcp::acceptor& nodeAcceptor,
                             std::unique_ptr<RedisDirectory>& directory) {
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
    std::cerr << kServerUsage << " (" << e.what() << ")\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tolvan-server: " << e.what() << " at " << settings.directory << '\n';
    return 1;
  }
  logLine("node " + directory->nodeId() + " takes links on " + advertised);
  return std::nullopt;
}

// What a drain stops and watches, and what readiness asks.
struct Running {
  net::io_context& io;
  const ServerSettings& settings;
  Lobby& lobby;
  Listener& listener;
  net::signal_set& signals;
  const RedisDirectory* directory = nullptr;
  bool stopping = false;  // a signal came: readiness is off
};

// Why the server takes no new tables now; empty while it does.
std::string unreadyReason(const Running& r) {
  if (r.stopping || r.lobby.draining()) return "draining";
  if (r.directory && !r.directory->reachable()) return "the room directory cannot be reached";
  if (r.lobby.tableCount() >= r.settings.maxTables) return "at the table limit";
  return {};
}

ServerSnapshot snapshotOf(const Running& r, const tolvan::NeuralService* neural) {
  ServerSnapshot s;
  s.connections = r.listener.openConnections();
  r.lobby.forEachTable([&s](const Table& table) {
    if (!table.started()) ++s.tablesWaiting;
    else if (table.finished()) ++s.tablesFinished;
    else ++s.tablesPlaying;
    const int computer = table.computerSeats();
    const int away = table.awaySeats();
    s.seatsPerson += static_cast<std::size_t>(3 - computer);
    s.seatsComputer += static_cast<std::size_t>(computer - away);
    s.seatsAway += static_cast<std::size_t>(away);
  });
  if (neural) readMasterFigures(*neural, s);
  if (r.directory) {
    s.grouped = true;
    s.directoryRoundTrips = r.directory->roundTrips();
    s.directoryFailures = r.directory->failures();
  }
  s.draining = r.stopping || r.lobby.draining();
  s.ready = unreadyReason(r).empty();
  readProcessUsage(s);
  return s;
}

net::awaitable<void> stopOnNextSignal(Running& r) {
  auto [ec, signal] = co_await r.signals.async_wait(kTuple);
  if (!ec) r.io.stop();
}

// A first SIGTERM or SIGINT turns readiness off, and after the unready time
// stops taking players and tables; running matches may finish within the
// drain time. A second one stops at once.
net::awaitable<void> drainOnSignal(Running& r) {
  auto [ec, signal] = co_await r.signals.async_wait(kTuple);
  if (ec) co_return;
  if (r.settings.drainMs <= 0 || r.lobby.runningMatches() == 0) {
    r.io.stop();
    co_return;
  }
  net::co_spawn(r.io, stopOnNextSignal(r), net::detached);
  net::steady_timer timer(r.io);
  const auto begin = std::chrono::steady_clock::now();
  if (r.settings.unreadyMs > 0) {
    r.stopping = true;
    logLine("unready: a load balancer stops sending players, " + std::to_string(r.lobby.runningMatches()) +
            " matches running");
    timer.expires_after(std::chrono::milliseconds(r.settings.unreadyMs));
    co_await timer.async_wait(kTuple);
  }
  logLine("draining: no new tables, " + std::to_string(r.lobby.runningMatches()) + " matches running");
  r.listener.stop();
  r.lobby.drain();
  const auto deadline = begin + std::chrono::milliseconds(r.settings.drainMs);
  while (r.lobby.runningMatches() > 0 && std::chrono::steady_clock::now() < deadline) {
    timer.expires_after(std::chrono::milliseconds(200));
    co_await timer.async_wait(kTuple);
  }
  logLine(r.lobby.runningMatches() == 0 ? "every match has finished" : "the drain time is over");
  // A moment for the last frames to go out.
  timer.expires_after(std::chrono::milliseconds(300));
  co_await timer.async_wait(kTuple);
  r.io.stop();
}

// The operators' port, when asked for. False when it cannot listen.
bool startAdmin(Running& r, const tolvan::NeuralService* neural, std::unique_ptr<AdminListener>& admin) {
  if (r.settings.adminListen.empty()) return true;
  AdminRoutes routes{[&r, neural] { return metricsText(r.lobby.counters(), snapshotOf(r, neural)); },
                     [&r] { return unreadyReason(r); }};
  admin = std::make_unique<AdminListener>(r.io, std::move(routes));
  try {
    const auto bound = admin->listen(endpointOf(r.settings.adminListen));
    logLine("metrics and health checks on " + bound.address().to_string() + ":" + std::to_string(bound.port()));
    std::printf("tolvan-server admin on %s:%u\n", bound.address().to_string().c_str(), bound.port());
  } catch (const std::exception& e) {
    std::cerr << "tolvan-server: cannot listen on " << r.settings.adminListen << ": " << e.what() << '\n';
    return false;
  }
  net::co_spawn(r.io, admin->acceptLoop(), net::detached);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Step 1. The options.
  ServerSettings settings;
  net::ip::tcp::endpoint endpoint;
  try {
    settings = parseServerOptions(argc, argv);
    endpoint = endpointOf(settings.listen);
  } catch (const std::exception& e) {
    std::cerr << kServerUsage << " (" << e.what() << ")\n";
    return 2;
  }
  setLogQuiet(settings.quiet);
  setLogFormat(settings.jsonLog ? LogFormat::json : LogFormat::text);
  fitConnectionsToDescriptors(settings);

  // Step 2. The loop, the models, and the group of nodes when there is one.
  net::io_context io(1);
  AsioExecutor executor(io);
  auto neural = loadModels(io, executor, settings);
  net::ip::tcp::acceptor nodeAcceptor(io);
  std::unique_ptr<RedisDirectory> directory;
  if (!settings.directory.empty()) {
    if (const auto failed = joinGroup(executor, settings, nodeAcceptor, directory)) return *failed;
  }

  // Step 3. The lobby and its listeners.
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
  logLine("listening on " + bound.address().to_string() + ":" + std::to_string(bound.port()));

  // Step 4. The operators' port, then run until a signal has drained the server.
  net::signal_set signals(io, SIGINT, SIGTERM);
  Running running{io, settings, lobby, listener, signals, directory.get()};
  std::unique_ptr<AdminListener> admin;
  if (!startAdmin(running, neural->get(), admin)) return 1;
  std::fflush(stdout);
  net::co_spawn(io, drainOnSignal(running), net::detached);
  net::co_spawn(io, listener.acceptLoop(), net::detached);
  if (directory) net::co_spawn(io, nodeListener.acceptLoop(), net::detached);
  io.run();
  if (*neural) logLine(neuralSummary(**neural));
  logLine("stopped");
  return 0;
}
