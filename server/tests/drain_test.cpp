// A draining tolvan-server lets running matches finish and starts no other:
// not the host's deal of a table still in its lobby, not a rematch, not a
// quick table; each is told "server_full".
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::events;
using testing::ServerProcess;
using testing::WsClient;

TEST(Drain, NoNewMatchStartsWhileRunningMatchesFinish) {
  ServerProcess server({"--drain-ms", "60000"});
  WsClient running(server.port()), host(server.port()), finished(server.port()), quick(server.port());
  // A match in play, a table in its lobby, and a match played to its end.
  running.send(CreateRoom{"Run", 0, GameRules{}});
  running.nextOf<RoomStateMsg>();
  running.send(StartGame{});
  running.nextOf<DecisionRequestMsg>();
  host.send(CreateRoom{"Host", 0, GameRules{}});
  host.nextOf<RoomStateMsg>();
  finished.send(CreateRoom{"Fin", 0, GameRules{}});
  finished.nextOf<RoomStateMsg>();
  finished.send(StartGame{});
  finished.playToEnd();

  server.terminate();
  ASSERT_TRUE(server.logs("draining"));
  host.send(StartGame{});
  EXPECT_EQ(host.nextError().code, ErrorCode::serverFull);
  finished.send(Rematch{});
  EXPECT_EQ(finished.nextError().code, ErrorCode::serverFull);
  quick.send(QuickMatch{"Q", 0, GameRules{}});
  EXPECT_EQ(quick.nextError().code, ErrorCode::serverFull);
  EXPECT_TRUE(testing::all<GameStartedMsg>(host.received).empty());
  EXPECT_EQ(testing::all<GameStartedMsg>(finished.received).size(), 1u);

  // The match that was running plays to its end, and then the server stops.
  running.playToEnd();
  EXPECT_EQ(events<MatchFinishedEvent>(running.received).size(), 1u);
  for (int i = 0; i < 100 && !server.exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server.exited());
  EXPECT_NE(server.log().find("every match has finished"), std::string::npos);
}

}  // namespace
}  // namespace tolvan::server
