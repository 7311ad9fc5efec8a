// One bot player of the load test: a WebSocket client that opens or joins a
// table, answers every request with the first legal choice and counts what
// it receives; and what the bots share: the run's options and statistics.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tolvan::loadtest {

using Clock = std::chrono::steady_clock;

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
  bool metrics = false;    // the server serves its operators' port, scraped once a second
  std::vector<int> adminPorts;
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
  long scrapes = 0;  // of /metrics, with --metrics
  std::size_t scrapedBytes = 0;
};

// Seats of one table meet through this: the host publishes the code, the
// others join with it, and the host deals when both are in.
struct TableMeeting {
  explicit TableMeeting(boost::asio::any_io_executor ex) : codeKnown(ex) { codeKnown.expires_at(Clock::time_point::max()); }
  std::string code;
  bool hostFailed = false;
  boost::asio::steady_timer codeKnown;
};

// Plays one seat through a whole match on the server at port; host opens the
// table and deals, an idle host deals and never answers.
boost::asio::awaitable<void> bot(Stats& stats, const Options& o, int port, bool host, bool idle,
                                 std::shared_ptr<TableMeeting> meeting);

}  // namespace tolvan::loadtest
