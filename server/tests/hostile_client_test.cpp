// The real server against clients a stranger could write: one that takes
// over another's seat, bots that answer at once under the default flood
// limit, names that hide or reorder text, frames the log must not echo, and
// a flood of pings.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/write.hpp>
#include <functional>
#include <set>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::events;
using testing::ServerProcess;
using testing::playTogether;
using testing::WsClient;

struct FloodAnswer {
  std::size_t pongs = 0;
  bool closed = false;  // by the server, within ten seconds
};

// Upgrades a connection, writes the raw bytes at once and reads the server's
// frames meanwhile, until the server closes or ten seconds have passed.
FloodAnswer floodAfterUpgrade(unsigned short port, const std::string& bytes) {
  namespace net = boost::asio;
  net::io_context io;
  boost::beast::websocket::stream<net::ip::tcp::socket> ws(io);
  ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
  ws.handshake("127.0.0.1", "/");
  auto& socket = ws.next_layer();
  net::async_write(socket, net::buffer(bytes), [](boost::system::error_code, std::size_t) {});
  FloodAnswer answer;
  std::string got;
  std::array<char, 4096> chunk{};
  std::function<void()> readMore = [&] {
    socket.async_read_some(net::buffer(chunk), [&](boost::system::error_code ec, std::size_t size) {
      if (ec) {
        answer.closed = true;
        return io.stop();
      }
      got.append(chunk.data(), size);
      readMore();
    });
  };
  readMore();
  io.run_for(std::chrono::seconds(10));
  // The server's frames are unmasked: a header of two bytes, more for long ones.
  for (std::size_t at = 0; at + 2 <= got.size();) {
    const auto opcode = static_cast<unsigned char>(got[at]) & 0x0F;
    std::size_t length = static_cast<unsigned char>(got[at + 1]) & 0x7F;
    std::size_t header = 2;
    if (length == 126 && at + 4 <= got.size()) {
      length = (static_cast<unsigned char>(got[at + 2]) << 8) | static_cast<unsigned char>(got[at + 3]);
      header = 4;
    }
    answer.pongs += opcode == 0xA;
    at += header + length;
  }
  return answer;
}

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

TEST(HostileClients, APingFloodIsCutOffAfterAFewHundredPongs) {
  ServerProcess server({"--rate", "20", "--burst", "40"});
  // 20,000 pings in one write: the raw frames, masked as a client's must be.
  std::string pings;
  for (int i = 0; i < 20'000; ++i) pings += std::string("\x89\x80\x01\x02\x03\x04", 6);
  const FloodAnswer answer = floodAfterUpgrade(server.port(), pings);
  EXPECT_TRUE(answer.closed) << "the server never cut the flood off";
  // Beast answers the pings already read when the cut comes, more of them on
  // a slower (sanitized) build; unlimited, all 20,000 were answered.
  EXPECT_LT(answer.pongs, 1000u) << "pongs the flood was answered with";
  EXPECT_NE(server.log().find("flooding"), std::string::npos);
  // Nobody else is held up.
  WsClient other(server.port());
  other.send(CreateRoom{"Oda", 0, GameRules{}});
  other.nextOf<RoomStateMsg>();
}

TEST(HostileClients, RejectedFramesAreLoggedByKindWithoutTheirContents) {
  for (const char* format : {"text", "json"}) {
    ServerProcess server({"--log-format", format});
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
      EXPECT_NE(log.find(kind), std::string::npos) << kind << " in " << format;
    }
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
