// Every limit and time of the game server in one value, filled from the
// command line; the defaults are what a public server runs with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvan::server {

struct ServerSettings {
  std::string listen = "127.0.0.1:8765";
  std::int64_t graceMs = 30'000;    // a dropped player's seat waits this long before the computer plays it
  std::int64_t idleMs = 60'000;     // a table with no connected person is removed after this
  std::int64_t stuckMs = 120'000;   // an engine with no progress this long ends its table
  std::size_t maxTables = 2'000;
  std::size_t maxConnections = 10'000;
  std::size_t maxConnectionsPerAddress = 16;
  double messagesPerSecond = 20;    // sustained rate of one connection
  double messageBurst = 40;         // frames a connection may send at once
  std::size_t maxNameChars = 24;
  std::size_t maxQueuedFrames = 512;  // a reader this far behind is cut off
  bool quiet = false;                 // no log lines (load tests)
  std::string modelFolder;            // the neural models; empty: the ones shipped with the build
};

}  // namespace tolvan::server
