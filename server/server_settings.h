// Every limit and time of the game server in one value, filled from the
// command line; the defaults are what a public server runs with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvan::server {

struct ServerSettings {
  std::string listen = "127.0.0.1:8765";
  std::int64_t graceMs = 30'000;    // a dropped player's seat waits this long before the computer plays it
  std::int64_t idleMs = 60'000;     // a table with no connected person is removed after this
  std::int64_t stuckMs = 120'000;   // an engine with no progress this long ends its table
  std::int64_t turnMs = 60'000;     // a person's time for one question before the computer answers it
  std::size_t maxTables = 2'000;
  std::size_t maxTablesPerConnection = 2;  // tables one connection opened that have not finished
  std::size_t maxTablesPerAddress = 16;    // the same for one address
  double tablesPerMinute = 30;             // how fast one address may open tables, after a burst of
  double tableBurst = 10;
  std::size_t maxConnections = 10'000;
  std::size_t maxConnectionsPerAddress = 16;
  double messagesPerSecond = 20;    // sustained rate of one connection
  double messageBurst = 40;         // frames a connection may send at once
  std::size_t maxNameChars = 24;
  std::size_t maxQueuedFrames = 512;  // a reader this far behind is cut off
  bool quiet = false;                 // no log lines (load tests)
  bool jsonLog = false;               // one JSON object a line instead of text
  std::string modelFolder;            // the neural models; empty: the ones shipped with the build
  int neuralWorkers = 0;              // searching threads for Master seats; 0: one per core
  std::size_t neuralQueue = 0;        // Master cards waiting for a worker; 0: two per worker
  std::int64_t neuralTimeoutMs = 450; // a Master card takes at most this long, then Hard plays it
  // Several nodes behind one address: the shared room directory, empty for a
  // server alone; where other nodes reach this one, and the address they are
  // told (empty: the one bound); the secret their links prove, read from a
  // file, as is the directory's password.
  std::string directory;
  std::string directoryPassword;
  std::string nodeListen = "127.0.0.1:0";
  std::string nodeAddress;
  std::string nodeSecret;
  std::int64_t nodeTtlMs = 10'000;  // a node silent this long is gone, with its tables
  std::int64_t drainMs = -1;        // after SIGTERM, running matches may finish this long; -1: 0 alone, 5 min in a group
  // The operators' port (metrics, health, readiness); empty: none. After a
  // signal readiness goes off this long before the listener closes, so that
  // a load balancer stops sending players first; -1: 5 s with the port, else 0.
  std::string adminListen;
  // Peers whose PROXY header or X-Forwarded-For names the client's address
  // (networks as ADDRESS/PREFIX); from any other peer both are ignored.
  std::vector<std::string> trustedProxies;
  std::int64_t unreadyMs = -1;
};

}  // namespace tolvan::server
