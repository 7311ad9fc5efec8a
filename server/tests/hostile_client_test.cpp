// The real server against clients a stranger could write: one that takes
// over another's seat, bots that answer at once under the default flood
// limit, names that hide or reorder text, and frames the log must not echo.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::events;
using testing::ServerProcess;
using testing::playTogether;
using testing::WsClient;

TEST(HostileClients, ARejoinWithAnotherSeatsTokenTakesItOverCleanly) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port()), c(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b.send(JoinRoom{code, "Bob"});
  const std::string tokenB = b.nextOf<SessionTokenMsg>().token;
  c.send(JoinRoom{code, "Cy"});
  EXPECT_EQ(c.nextOf<SessionTokenMsg>().seat, 2);
  // Cy's connection takes Bob's seat: Cy's own is left, Bob is told and closed.
  c.send(Rejoin{code, tokenB});
  RoomStateMsg room = c.nextOf<RoomStateMsg>();
  while (room.yourSeat != 1) room = c.nextOf<RoomStateMsg>();
  EXPECT_EQ(room.seats[2].name, "");
  EXPECT_EQ(b.nextError().code, ErrorCode::invalidToken);
  EXPECT_TRUE(b.closedByServer());
  // The table lives on, and the server with it.
  a.send(StartGame{});
  a.nextOf<GameStartedMsg>();
  playTogether({&a, &c});
  EXPECT_EQ(events<MatchFinishedEvent>(a.received).size(), 1u);
}

TEST(HostileClients, InstantAnswersUnderTheDefaultFloodLimitFinishWholeMatches) {
  ServerProcess server({"--rate", "20", "--burst", "40"});
  WsClient a(server.port()), b(server.port()), c(server.port());
  // Deals come from a fresh secret each run; a long match makes sure every
  // client answers more than a burst's worth whatever the deals.
  GameRules rules;
  rules.tolvanMarks = 40;
  for (WsClient* client : {&a, &b, &c}) client->send(QuickMatch{"Q", 0, rules});
  playTogether({&a, &b, &c});
  for (WsClient* client : {&a, &b, &c}) {
    EXPECT_EQ(events<MatchFinishedEvent>(client->received).size(), 1u);
    // More answers than the burst lets through at once, all in well under a second.
    EXPECT_GT(testing::all<DecisionRequestMsg>(client->received).size(), 45u);
    for (const auto& e : testing::all<ErrorMsg>(client->received)) ADD_FAILURE() << wireText(e.code);
  }
  // Unasked frames still count: a burst of lobby frames is limited.
  for (int i = 0; i < 60; ++i) a.send(LeaveRoom{});
  bool limited = false;
  for (int i = 0; i < 60 && !limited; ++i) limited = a.nextError().code == ErrorCode::rateLimited;
  EXPECT_TRUE(limited);
}

TEST(HostileClients, NamesThatHideOrReorderTextAreRefusedAndVisibleOnesOfAnyScriptPass) {
  ServerProcess server({"--open-burst", "100"});
  WsClient a(server.port());
  // Invisible or text-reordering characters, alone or inside a name.
  const std::vector<std::string> hidden = {
      "\u202E", "\u2066", "\u200B", "\u200D", "\uFEFF", "\u00AD", "\u3164", "\uFE0F", "\u2028",
      "\U0001BCA0",  // shorthand format letter overlap
      "\U00013430",  // Egyptian hieroglyph vertical joiner
      "\u0600",      // Arabic number sign
      "\U000110BD",  // Kaithi number sign
      "\U000E0041",  // tag letter A
      "\U0001D173",  // musical symbol begin beam
      "\U000E01EF",  // variation selector 256
  };
  for (const std::string& c : hidden) {
    for (const std::string& name : {c, c + c, "Ann" + c, c + "Ann", "A" + c + "nn"}) {
      a.send(CreateRoom{name, 0, GameRules{}});
      const ServerMessage answer = a.next();
      const auto* error = std::get_if<ErrorMsg>(&answer);
      EXPECT_TRUE(error && error->code == ErrorCode::badName) << ::testing::PrintToString(name);
    }
  }
  for (const std::string name : {"\u0301\u0301", "\u2800", "\u3000\u2003"}) {
    a.send(CreateRoom{name, 0, GameRules{}});
    EXPECT_EQ(a.nextError().code, ErrorCode::badName);
  }
  // What shows as written passes unchanged: every script, emoji, accents.
  const std::vector<std::string> visible = {
      "Ёжик", "王小明", "さくら", "김민준", "مريم", "דנה", "Zoë 🂡", "😀", "Ann ❤️", "👩‍💻", "👍🏽", "Jose\u0301",
  };
  for (const std::string& name : visible) {
    WsClient b(server.port());
    b.send(CreateRoom{name, 0, GameRules{}});
    const RoomStateMsg room = b.nextOf<RoomStateMsg>();
    EXPECT_EQ(room.seats[0].name, name);
  }
}

TEST(HostileClients, RejectedFramesAreLoggedByKindWithoutTheirContents) {
  ServerProcess server;
  WsClient a(server.port());
  const std::string secret = std::string(32, 'a') + std::string(32, 'f');
  const std::vector<std::string> frames = {
      R"({"v":2,"type":")" + secret + R"("})",
      R"({"v":2,"type":"joinRoom","code":7,"name":")" + secret + R"("})",
      secret,
  };
  for (const std::string& frame : frames) {
    a.sendText(frame);
    EXPECT_EQ(a.nextError().code, ErrorCode::badFrame);
  }
  const std::string log = server.log();
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
  for (const char* kind : {"unknown message type", "a missing or malformed field", "not JSON"}) {
    EXPECT_NE(log.find(kind), std::string::npos) << kind;
  }
}

TEST(HostileClients, APersonWhoNeverAnswersHoldsNobodyUp) {
  ServerProcess server({"--turn-ms", "300"});
  WsClient a(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  a.nextOf<RoomStateMsg>();
  a.send(StartGame{});
  // Three questions left to run out: each is answered by the computer and
  // the next comes as usual; then the seat is away.
  std::set<std::int64_t> asked;
  while (asked.size() < 3) asked.insert(requestBase(a.nextOf<DecisionRequestMsg>().request).id);
  RoomStateMsg room = a.nextOf<RoomStateMsg>();
  while (!room.seats[0].isAi) room = a.nextOf<RoomStateMsg>();
  // Answering again brings the seat back; then the match plays out.
  DecisionRequestMsg next = a.nextOf<DecisionRequestMsg>();
  a.send(testing::botAnswer(next.request));
  while (room.seats[0].isAi) room = a.nextOf<RoomStateMsg>();
  a.playToEnd();
  EXPECT_EQ(testing::hiddenCardBreach(a.received, 0), "");
  const std::string log = server.log();
  EXPECT_NE(log.find("seat 0 ran out of time (3 in a row)"), std::string::npos) << log;
  EXPECT_NE(log.find("seat 0 counts as away"), std::string::npos);
  EXPECT_NE(log.find("seat 0 is back"), std::string::npos);
}

TEST(HostileClients, OpenAndDropLoopsCannotFillTheServer) {
  // The grace period is far away: only closing at once keeps room free.
  ServerProcess server({"--max-tables", "3", "--grace-ms", "600000", "--open-burst", "100"});
  for (int i = 0; i < 12; ++i) {
    WsClient c(server.port());
    c.send(CreateRoom{"Loop", 0, GameRules{}});
    c.nextOf<RoomStateMsg>();
    c.dropConnection();
  }
  WsClient d(server.port());
  d.send(CreateRoom{"Dee", 0, GameRules{}});
  const ServerMessage first = d.next();
  EXPECT_FALSE(std::holds_alternative<ErrorMsg>(first)) << wireText(std::get<ErrorMsg>(first).code);
  // One address opening tables fast is held back.
  ServerProcess paced({"--open-burst", "2", "--open-rate", "1"});
  WsClient e(paced.port()), f(paced.port()), g(paced.port());
  e.send(CreateRoom{"E", 0, GameRules{}});
  e.nextOf<RoomStateMsg>();
  f.send(CreateRoom{"F", 0, GameRules{}});
  f.nextOf<RoomStateMsg>();
  g.send(CreateRoom{"G", 0, GameRules{}});
  EXPECT_EQ(g.nextError().code, ErrorCode::rateLimited);
}

}  // namespace
}  // namespace tolvan::server
