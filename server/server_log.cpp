#include "server_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tolvan::server {
namespace {
bool quietLog = false;  // set once at start-up, before the loop runs
}

void setLogQuiet(bool quiet) { quietLog = quiet; }

void logLine(std::string_view line) {
  if (quietLog) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
}

}  // namespace tolvan::server
