// The operators' port of a real tolvan-server: metrics that Prometheus's own
// checker accepts and that move during a real match, liveness and readiness
// (off at the table limit and first thing in a drain), and a port that
// serves nothing of the other's.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::ClientRoute;
using testing::events;
using testing::httpGet;
using testing::metricSample;
using testing::runServer;
using testing::ServerProcess;
using testing::WsClient;

// Runs a server with its operators' port open, drives it through a match or a shutdown as a
// player, and compares the metrics and health answers with what the player did. Scrapes are taken
// before, during and after play, so the tests check changes and not just the presence of names.
// Where promtool is installed, the last scrape of a finished match also goes through its format
// check. Refused options are tested by the exit status and text of a server that does not stay up.
bool havePromtool() { return std::system("command -v promtool > /dev/null 2>&1") == 0; }

// promtool's verdict on a scrape: empty when it accepts it.
std::string promtoolFaults(const std::string& metrics) {
  // The pid keeps test processes that share a working folder from overwriting each other's scrape.
  const std::string path = "operations_test_" + std::to_string(getpid()) + ".prom";
  std::ofstream(path) << metrics;
  // The stream above was a temporary and is closed by now, so the shell reads a complete file.
  // Joining stderr to stdout puts complaints written to either into the result.
  const std::string command = "promtool check metrics < " + path + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
    // A failing exit with no output would otherwise look like acceptance, as empty text stands for
    // no faults.
    if (pclose(pipe) != 0 && out.empty()) out = "promtool failed";
  }
  std::remove(path.c_str());
  return out;
}

TEST(Operations, MetricsPassPromtoolAndMoveDuringARealMatch) {
  ServerProcess server({"--admin-listen", "127.0.0.1:0"});
  const auto [firstStatus, before] = httpGet(server.adminPort(), "/metrics");
  ASSERT_EQ(firstStatus, 200);
  EXPECT_EQ(metricSample(before, "tolvan_frames_received_total"), 0);

  WsClient person(server.port());
  // One deliberate bad frame gives the rejection and error counters an exact value to reach, and
  // the player goes on over the same connection.
  person.sendText("not json");
  EXPECT_EQ(person.nextError().code, ErrorCode::badFrame);
  person.send(CreateRoom{"Ann", 0, GameRules{}});
  person.nextOf<RoomStateMsg>();
  const auto [waitingStatus, waiting] = httpGet(server.adminPort(), "/metrics");
  // One person opened a three-seat table, so the seats split into 1 and 2. The scrapes do not
  // count as open connections, which leaves the player's own.
  EXPECT_EQ(metricSample(waiting, "tolvan_tables{state=\"waiting\"}"), 1);
  EXPECT_EQ(metricSample(waiting, "tolvan_seats{kind=\"person\"}"), 1);
  EXPECT_EQ(metricSample(waiting, "tolvan_seats{kind=\"computer\"}"), 2);
  EXPECT_EQ(metricSample(waiting, "tolvan_connections_open"), 1);
  person.send(StartGame{});
  person.playToEnd();

  const auto [status, after] = httpGet(server.adminPort(), "/metrics");
  ASSERT_EQ(status, 200);
  const double answers = metricSample(after, "tolvan_answer_to_event_seconds_count");
  EXPECT_GT(answers, 10);
  // Histogram buckets in Prometheus are cumulative, so the +Inf one holds every observation and
  // must equal the count.
  EXPECT_EQ(metricSample(after, "tolvan_answer_to_event_seconds_bucket{le=\"+Inf\"}"), answers);
  // Strictly more, because the bad frame and the requests to open and start the table were
  // received too, and none of them is an answer in play.
  EXPECT_GT(metricSample(after, "tolvan_frames_received_total"), answers);
  EXPECT_GT(metricSample(after, "tolvan_frames_sent_total"), metricSample(after, "tolvan_frames_received_total"));
  EXPECT_EQ(metricSample(after, "tolvan_frames_rejected_total{code=\"bad_frame\"}"), 1);
  EXPECT_EQ(metricSample(after, "tolvan_errors_sent_total{code=\"bad_frame\"}"), 1);
  EXPECT_EQ(metricSample(after, "tolvan_tables{state=\"finished\"}"), 1);
  EXPECT_GT(metricSample(after, "process_resident_memory_bytes"), 1e6);
  EXPECT_GT(metricSample(after, "process_cpu_seconds_total"), 0);
  EXPECT_EQ(metricSample(after, "tolvan_ready"), 1);
  if (havePromtool()) {
    EXPECT_EQ(promtoolFaults(after), "");
  } else {
    std::printf("promtool is not installed (Debian package prometheus): the format check is skipped\n");
  }

  // Each port serves only its own: no metrics on the game's, no game on the operators'.
  EXPECT_EQ(httpGet(server.port(), "/metrics").first, 400);
  EXPECT_EQ(httpGet(server.adminPort(), "/nothing").first, 404);
  EXPECT_THROW(WsClient(server.adminPort(), ClientRoute{}), std::exception);
  EXPECT_EQ(httpGet(server.adminPort(), "/healthz").first, 200);
}

TEST(Operations, ReadinessIsOffAtTheTableLimitAndBeforeTheListenerCloses) {
  // With one table allowed, a single player reaches the limit. The 1500 ms between unready and the
  // closing of the game's port is the window in which the checks after the signal must fit, and
  // the long drain leaves time to finish the match.
  ServerProcess server({"--admin-listen", "127.0.0.1:0", "--max-tables", "1", "--drain-ms", "60000",
                        "--unready-ms", "1500"});
  EXPECT_EQ(httpGet(server.adminPort(), "/readyz"), std::make_pair(200, std::string("ready\n")));
  WsClient running(server.port());
  running.send(CreateRoom{"Run", 0, GameRules{}});
  running.nextOf<RoomStateMsg>();
  EXPECT_EQ(httpGet(server.adminPort(), "/readyz"), std::make_pair(503, std::string("not ready: at the table limit\n")));
  running.send(StartGame{});
  // A decision request shows that the match is under way, so the signal finds something to wait
  // for.
  running.nextOf<DecisionRequestMsg>();

  // SIGTERM: unready at once, while the game's port still takes players...
  server.terminate();
  ASSERT_TRUE(server.logs("unready"));
  // The one table is still running and the limit is still reached, yet the reason given is now the
  // drain, which takes precedence.
  EXPECT_EQ(httpGet(server.adminPort(), "/readyz"), std::make_pair(503, std::string("not ready: draining\n")));
  EXPECT_EQ(metricSample(httpGet(server.adminPort(), "/metrics").second, "tolvan_draining"), 1);
  EXPECT_NO_THROW(WsClient(server.port(), ClientRoute{}));
  // ...and then it closes that port; the process still answers its checks.
  ASSERT_TRUE(server.logs("draining: no new tables"));
  EXPECT_THROW(WsClient(server.port(), ClientRoute{}), std::exception);
  EXPECT_EQ(httpGet(server.adminPort(), "/healthz").first, 200);
  running.playToEnd();
  EXPECT_EQ(events<MatchFinishedEvent>(running.received).size(), 1u);
}

TEST(Operations, BadAdminOptionsStopTheServerWithAMessage) {
  const auto [status, text] = runServer({"--listen", "127.0.0.1:0", "--admin-listen", "localhost"});
  EXPECT_EQ(status, 2);
  EXPECT_NE(text.find("usage: tolvan-server"), std::string::npos) << text;
  // 70000 is above 65535, the highest port number, and the message must repeat the address so that
  // an operator can see which option was meant.
  const auto [portStatus, portText] = runServer({"--listen", "127.0.0.1:0", "--admin-listen", "127.0.0.1:70000"});
  EXPECT_EQ(portStatus, 2);
  EXPECT_NE(portText.find("(127.0.0.1:70000)"), std::string::npos) << portText;
  // Holds a port for the rest of the test. The options are well formed this time and only the
  // listening fails, hence status 1 instead of 2.
  ServerProcess taken;
  const auto [busyStatus, busyText] =
      runServer({"--listen", "127.0.0.1:0", "--admin-listen", "127.0.0.1:" + std::to_string(taken.port())});
  EXPECT_EQ(busyStatus, 1);
  EXPECT_NE(busyText.find("cannot listen on 127.0.0.1:" + std::to_string(taken.port())), std::string::npos) << busyText;
}

}  // namespace
}  // namespace tolvan::server
