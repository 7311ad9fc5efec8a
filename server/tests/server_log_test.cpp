// The server's log as a log pipeline reads it: in JSON one object a line,
// with the time, the level, a stable event name, the table and the seat the
// line names; as text the line as it always was. A real server's JSON log of
// a match with a drop and a rejoin holds no token.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "server_log.h"
#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::ServerProcess;
using testing::WsClient;

TEST(ServerLog, JsonNamesTheEventTableAndSeatOfEachKindOfLine) {
  struct Case {
    const char* line;
    const char* level;
    const char* event;
    const char* table;  // "" for none
    int seat;           // -1 for none
  };
  const std::vector<Case> cases = {
      {"table K7PQ2M opened (quick match)", "info", "opened", "K7PQ2M", -1},
      {"table K7PQ2M: player at seat 2 dropped", "info", "player_dropped", "K7PQ2M", 2},
      {"table K7PQ2M: seat 1 ran out of time (2 in a row)", "info", "ran_out_of_time", "K7PQ2M", 1},
      {"table K7PQ2M closed: no person left", "info", "closed_no_person_left", "K7PQ2M", -1},
      {"rejected frame from 198.51.100.7: not JSON", "warning", "rejected_frame_from_not_json", "", -1},
      {"refused a connection from 2001:db8::1: too many connections", "warning",
       "refused_a_connection_from_too_many_connections", "", -1},
      {"listening on 127.0.0.1:8765", "info", "listening_on", "", -1},
      {"error handling a joinRoom from 10.0.0.1: bad", "error", "error_handling_a_joinroom_from_bad", "", -1},
  };
  for (const Case& c : cases) {
    const std::string text = formatLogLine(LogFormat::json, c.line, 0);
    const auto record = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    EXPECT_EQ(keys.front(), "time") << text;
    EXPECT_EQ(record["time"], "1970-01-01T00:00:00Z");
    EXPECT_EQ(record["level"], c.level) << c.line;
    EXPECT_EQ(record["event"], c.event) << c.line;
    EXPECT_EQ(record.value("table", ""), c.table) << c.line;
    EXPECT_EQ(record.value("seat", -1), c.seat) << c.line;
    EXPECT_EQ(record["message"], c.line);
    EXPECT_EQ(formatLogLine(LogFormat::text, c.line, 0), std::string("1970-01-01T00:00:00Z ") + c.line);
  }
  // Whatever a line holds, the record stays one line of valid JSON.
  const std::string odd = formatLogLine(LogFormat::json, "quote \" back \\ tab \t bad \xff", 0);
  EXPECT_EQ(odd.find('\n'), std::string::npos);
  EXPECT_TRUE(nlohmann::json::accept(odd));
}

TEST(ServerLog, AJsonLogOfADropAndARejoinHoldsEveryLineAndNoToken) {
  ServerProcess server({"--log-format", "json", "--grace-ms", "60000"});
  auto ann = std::make_unique<WsClient>(server.port());
  ann->send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string token = ann->nextOf<SessionTokenMsg>().token;
  const std::string code = ann->nextOf<RoomStateMsg>().code;
  ann->send(StartGame{});
  ann->nextOf<DecisionRequestMsg>();
  ann->dropConnection();
  ann.reset();
  ASSERT_TRUE(server.logs("dropped"));
  WsClient back(server.port());
  back.send(Rejoin{code, token});
  const std::string fresh = back.nextOf<SessionTokenMsg>().token;
  back.sendText("{\"v\":2,\"type\":\"" + fresh + "\"}");
  EXPECT_EQ(back.nextError().code, ErrorCode::badFrame);
  back.playToEnd();
  server.stop();

  const std::string log = server.log();
  EXPECT_EQ(log.find(token), std::string::npos);
  EXPECT_EQ(log.find(fresh), std::string::npos);
  std::istringstream lines(log);
  bool dropped = false, rejoined = false;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const auto record = nlohmann::json::parse(line);  // throws, and fails the test, on any other line
    ASSERT_TRUE(record.contains("time") && record.contains("level") && record.contains("event")) << line;
    if (record["event"] == "player_dropped") dropped = record["table"] == code && record["seat"] == 0;
    if (record["event"] == "player_rejoined") rejoined = record["table"] == code && record["seat"] == 0;
  }
  EXPECT_GT(count, 5);
  EXPECT_TRUE(dropped) << log;
  EXPECT_TRUE(rejoined) << log;
}

}  // namespace
}  // namespace tolvan::server
