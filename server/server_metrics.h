// What the server counts for its operators, and the Prometheus text format
// of it. Counters move on the network thread as frames and events happen;
// the rest (tables, seats, connections, the neural pool, the process) is read
// at the moment of a scrape, so the game pays nothing for it between scrapes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/error_code.h"

namespace tolvan::server {

constexpr std::size_t kErrorCodes = static_cast<std::size_t>(ErrorCode::unknown) + 1;

// Seconds from a person's answer to the next event sent to them.
struct AnswerHistogram {
  static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,   0.1,   0.25,   0.5,   1,    2.5};
  std::array<std::uint64_t, kBounds.size()> buckets{};  // observations at or below each bound
  std::uint64_t count = 0;
  double sum = 0;
  void observe(double seconds);
};

struct ServerCounters {
  std::uint64_t framesIn = 0;
  std::uint64_t framesOut = 0;
  std::array<std::uint64_t, kErrorCodes> rejected{};  // frames the socket layer refused, by code
  std::array<std::uint64_t, kErrorCodes> errors{};    // every "error" frame sent, by code
  AnswerHistogram answerToEvent;
  std::uint64_t takeovers = 0;  // questions the turn clock handed to the computer
  std::uint64_t rematches = 0;
  std::int64_t relayLinks = 0;  // players' links to another node, open now
};

// The state at the moment of a scrape.
struct ServerSnapshot {
  std::size_t connections = 0;
  std::size_t tablesWaiting = 0, tablesPlaying = 0, tablesFinished = 0;
  std::size_t seatsPerson = 0, seatsComputer = 0, seatsAway = 0;
  // Master cards: asked for, answered by a search in time (of those, the
  // cheaper one), refused as busy, timed out; waiting now; a search's time.
  std::size_t masterAsked = 0, masterAnswered = 0, masterCheap = 0, masterBusy = 0, masterTimedOut = 0;
  std::size_t masterQueue = 0;
  double masterSearchMs = 0;
  bool grouped = false;  // one node of several: the directory's figures count
  std::uint64_t directoryRoundTrips = 0, directoryFailures = 0;
  bool draining = false;
  bool ready = false;
  double residentBytes = 0;
  double cpuSeconds = 0;
};

// The process's resident memory and CPU time, from /proc/self.
void readProcessUsage(ServerSnapshot& snapshot);

// The text a Prometheus scrape of /metrics gets.
std::string metricsText(const ServerCounters& counters, const ServerSnapshot& snapshot);

}  // namespace tolvan::server
