// tolvan-server: the online game server. One io_context thread runs every
// session and every table; see README.md for the options and deployment.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "async/launch.h"
#include "asio_executor.h"
#include "lobby.h"
#include "computer_seats.h"
#include "server_log.h"
#include "session.h"

namespace {

constexpr const char* kUsage =
    "usage: tolvan-server [--listen HOST:PORT] [--grace-ms N] [--idle-ms N] [--stuck-ms N] [--turn-ms N] [--max-tables N] "
    "[--max-tables-per-connection N] [--max-tables-per-address N] [--open-rate N] [--open-burst N] "
    "[--max-connections N] [--max-per-address N] [--rate N] [--burst N] [--models DIR] [--neural-workers N] "
    "[--neural-queue N] [--neural-timeout-ms N] [--quiet]";

std::int64_t number(const std::string& text) {
  std::size_t used = 0;
  const long long v = std::stoll(text, &used);
  if (used != text.size() || v < 0) throw std::invalid_argument(text);
  return v;
}

tolvan::server::ServerSettings parse(int argc, char** argv) {
  tolvan::server::ServerSettings s;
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
    else throw std::invalid_argument(name);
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
  Lobby lobby(executor, settings, computerSeats(neural));
  Listener listener(io, lobby);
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

  net::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
  net::co_spawn(io, listener.acceptLoop(), net::detached);
  io.run();
  if (*neural) logLine(neuralSummary(**neural));
  logLine("stopped");
  return 0;
}
