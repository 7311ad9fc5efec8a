// Three connections do random lobby and game things to each other's tables
// (rejoin with any token ever issued, leave, drop, start, answers, time going
// by): no seat may ever point at a connection that has gone, and no
// connection may hold two seats.
#include <algorithm>
#include <random>

#include "lobby_fixture.h"

namespace tolvan::server {
namespace {

using testing::botAnswer;
using testing::LobbyFixture;
using testing::RecordingPeer;

struct SeatChurn : LobbyFixture {
  std::vector<std::unique_ptr<RecordingPeer>> live{3};
  std::vector<std::unique_ptr<RecordingPeer>> dead;  // kept so that a dangling pointer still hits a tripwire
  std::vector<std::string> codes;
  std::vector<std::pair<std::string, std::string>> tokens;  // (code, token) of every seat ever handed out

  SeatChurn() {
    settings.maxTables = 50;
    settings.tableBurst = 1e9;  // the limits on opening have their own test
    settings.maxTablesPerAddress = 1'000;
    lobby = std::make_unique<Lobby>(executor, settings);
    for (auto& p : live) p = std::make_unique<RecordingPeer>();
  }

  void learn(RecordingPeer& p, std::size_t before) {
    std::optional<std::string> code;
    for (std::size_t i = before; i < p.frames.size(); ++i) {
      if (const auto* r = std::get_if<RoomStateMsg>(&p.frames[i])) code = r->code;
      if (const auto* t = std::get_if<SessionTokenMsg>(&p.frames[i])) tokens.emplace_back("", t->token);
    }
    if (code) {
      if (std::find(codes.begin(), codes.end(), *code) == codes.end()) codes.push_back(*code);
      for (auto& t : tokens) {
        if (t.first.empty()) t.first = *code;
      }
    }
  }

  void endConnection(int i) {
    live[i]->gone = true;
    lobby->disconnected(*live[i]);
    dead.push_back(std::move(live[i]));
    live[i] = std::make_unique<RecordingPeer>();
  }

  void checkSeats() {
    std::set<Peer*> seated;
    for (const std::string& code : codes) {
      auto table = lobby->tableByCode(code);
      if (!table) continue;
      for (Peer* p : table->peers()) {
        if (!p) continue;
        for (const auto& d : dead) ASSERT_NE(p, d.get()) << "a seat points at a closed connection";
        ASSERT_TRUE(seated.insert(p).second) << "a connection holds two seats";
      }
    }
  }
};

TEST_F(SeatChurn, NoSeatEverPointsAtAClosedConnection) {
  std::mt19937 random(12345);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int step = 0; step < 4000; ++step) {
    const int i = static_cast<int>(pick(3));
    RecordingPeer& p = *live[i];
    const std::size_t before = p.frames.size();
    switch (pick(10)) {
      case 0: handle(p, CreateRoom{"P", 0, GameRules{}}); break;
      case 1: if (!codes.empty()) handle(p, JoinRoom{codes[pick(codes.size())], "J"}); break;
      case 2:
      case 3: if (!tokens.empty()) {
        // Mostly a token of a table that may still be there.
        const std::size_t recent = std::min<std::size_t>(tokens.size(), 6);
        const auto& [code, token] = tokens[pick(4) ? tokens.size() - 1 - pick(recent) : pick(tokens.size())];
        handle(p, Rejoin{code, token});
      } break;
      case 4: handle(p, LeaveRoom{}); break;
      case 5: endConnection(i); break;
      case 6: handle(p, StartGame{}); break;
      case 7: handle(p, QuickMatch{"Q", 0, GameRules{}}); break;
      default:
        if (auto r = p.openRequest()) {
          p.answered.insert(requestBase(*r).id);
          handle(p, botAnswer(*r));
        } else {
          executor.advance(static_cast<std::int64_t>(pick(3)) * settings.graceMs / 2);
        }
    }
    executor.runUntilIdle();
    if (live[i].get() == &p) learn(p, before);
    // A connection the server closed ends as the socket layer would end it.
    for (int k = 0; k < 3; ++k) {
      if (live[k]->closed) endConnection(k);
    }
    checkSeats();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tokens.size(), 20u);
}

}  // namespace
}  // namespace tolvan::server
