// A Master table gets Master's search or is told: the real tolvan-server
// admits tables whose computer seats play Master only while its neural
// workers can serve them, answers "server_full" past that, and admits again
// once a Master table has gone. Other strengths are not held back.
#include <gtest/gtest.h>
#include <sched.h>

#include <memory>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::ServerProcess;
using testing::WsClient;

constexpr int kMaster = 3;
constexpr int kHard = 2;

// Opens a table of the strength on a connection of its own: the room state,
// or the refusal.
std::variant<RoomStateMsg, ErrorMsg> open(WsClient& client, int aiSkill) {
  client.send(CreateRoom{"Ann", aiSkill, GameRules{}});
  for (;;) {
    const ServerMessage m = client.next();
    if (const auto* room = std::get_if<RoomStateMsg>(&m)) return *room;
    if (const auto* error = std::get_if<ErrorMsg>(&m)) return *error;
  }
}

TEST(MasterTables, PastWhatTheWorkersServeANewMasterTableIsRefusedAndLaterAdmitted) {
  ServerProcess server({"--neural-workers", "1", "--max-per-address", "200", "--max-tables-per-address", "200",
                        "--open-burst", "200", "--open-rate", "100000"});
  ASSERT_TRUE(server.logs("Master seats search with the neural models"));
  std::vector<std::unique_ptr<WsClient>> hosts;
  std::optional<ErrorMsg> refused;
  for (int i = 0; i < 150 && !refused; ++i) {
    hosts.push_back(std::make_unique<WsClient>(server.port()));
    const auto opened = open(*hosts.back(), kMaster);
    if (const auto* error = std::get_if<ErrorMsg>(&opened)) refused = *error;
  }
  ASSERT_TRUE(refused) << "every Master table was admitted";
  EXPECT_EQ(refused->code, ErrorCode::serverFull);
  EXPECT_NE(refused->message.find("Master"), std::string::npos) << refused->message;
  EXPECT_GT(hosts.size(), 1u);  // the workers serve more than one table
  EXPECT_NE(server.log().find("refused a Master table"), std::string::npos);

  // Hard needs no worker: its tables open as before.
  WsClient hard(server.port());
  EXPECT_TRUE(std::holds_alternative<RoomStateMsg>(open(hard, kHard)));

  // A Master table that closes makes room for another.
  hosts.front()->send(LeaveRoom{});
  WsClient later(server.port());
  bool admitted = false;
  for (int i = 0; i < 50 && !admitted; ++i) admitted = std::holds_alternative<RoomStateMsg>(open(later, kMaster));
  EXPECT_TRUE(admitted);
}

TEST(MasterTables, APinnedServerSizesItsNeuralPoolByTheCoresItMayRunOn) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  if (CPU_COUNT(&mine) < 2) GTEST_SKIP() << "this process may run on one core only";
  int first = 0;
  while (!CPU_ISSET(first, &mine)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  // The server inherits the affinity of the thread that starts it.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  ServerProcess server;
  ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
  EXPECT_TRUE(server.logs("neural models on 1 workers")) << server.log();
}

}  // namespace
}  // namespace tolvan::server
