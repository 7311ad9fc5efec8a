// Coming back to a seat on the real tolvan-server: a long match's catch-up
// in pieces that each fit a frame, an open question with what is left of its
// clock, a token that takes a seat back only once, and the reveal for a seat
// that comes back to a finished match.
#include <gtest/gtest.h>

#include "fairness/fair_deal.h"
#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::botAnswer;
using testing::events;
using testing::hiddenCardBreach;
using testing::ServerProcess;
using testing::WsClient;

// Every round record a catch-up carried, in order, and how many it announced.
struct CatchUp {
  std::vector<int> marks;
  std::vector<RoundRecord> history;
  std::optional<int> rounds;
  int frames = 0;
};

CatchUp catchUpOf(const std::vector<ServerMessage>& frames) {
  CatchUp c;
  for (const ServerMessage& m : frames) {
    if (const auto* start = std::get_if<ResyncStartMsg>(&m)) {
      c = CatchUp{start->marks, start->history, start->rounds, 1};
    } else if (const auto* more = std::get_if<ResyncHistoryMsg>(&m)) {
      c.history.insert(c.history.end(), more->history.begin(), more->history.end());
      ++c.frames;
    }
  }
  return c;
}

// A match nobody can lose in time runs to the round limit.
GameRules endlessRules() {
  GameRules rules;
  rules.tolvanMarks = 1'000'000;
  return rules;
}

// One person against two computers: plays until the deal of round `until`,
// or to the end of the match when until is the round limit. Returns the code
// and the seat's token.
std::pair<std::string, std::string> playAlone(WsClient& a, int until) {
  a.send(CreateRoom{"Ann", 0, endlessRules()});
  const std::string token = a.nextOf<SessionTokenMsg>().token;
  const std::string code = a.nextOf<RoomStateMsg>().code;
  a.send(StartGame{});
  for (;;) {
    const ServerMessage m = a.next();
    if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) a.send(botAnswer(r->request));
    const auto* e = std::get_if<GameEventMsg>(&m);
    if (!e) continue;
    if (const auto* deal = std::get_if<DealEvent>(&e->event); deal && deal->round == until) break;
    if (std::holds_alternative<MatchFinishedEvent>(e->event)) break;
  }
  return {code, token};
}

TEST(Rejoin, ALongMatchCatchesUpInPiecesThatEachFitAFrame) {
  ServerProcess server({"--grace-ms", "600000"});
  for (const int rounds : {120, kRoundLimit}) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    WsClient a(server.port());
    const auto [code, token] = playAlone(a, rounds);
    const auto scored = events<RoundScoredEvent>(a.received);
    ASSERT_EQ(scored.size(), static_cast<std::size_t>(rounds));
    a.dropConnection();

    WsClient back(server.port());  // throws on a frame past the limit
    back.send(Rejoin{code, token});
    back.nextOf<ResyncEndMsg>();
    const CatchUp caught = catchUpOf(back.received);
    ASSERT_EQ(caught.history.size(), static_cast<std::size_t>(rounds));
    for (std::size_t i = 0; i < caught.history.size(); ++i) EXPECT_EQ(caught.history[i], scored[i].record) << i;
    EXPECT_EQ(caught.rounds, rounds);
    EXPECT_GT(caught.frames, 1);
    const Marks after = scored.back().record.marksAfter;
    EXPECT_EQ(caught.marks, std::vector<int>(after.begin(), after.end()));
    EXPECT_EQ(hiddenCardBreach(back.received, 0), "");
    if (rounds == kRoundLimit) {
      // The match ended at the limit while the seat was away: its last round
      // and the reveal, which fits the commitment and every deal the seat saw.
      EXPECT_EQ(events<MatchFinishedEvent>(back.received).size(), 1u);
      const SeedRevealMsg reveal = back.nextOf<SeedRevealMsg>();
      EXPECT_EQ(seedCommitment(reveal.seed, reveal.salt), all<GameStartedMsg>(back.received).at(0).seedCommitment);
      for (const DealEvent& deal : events<DealEvent>(a.received)) {
        ASSERT_EQ(deal.hand, fairDeal(reveal.salt, deal.round)->hands[0]) << deal.round;
      }
    } else {
      // The round in progress goes on from where the seat left it.
      back.send(botAnswer(back.nextOf<DecisionRequestMsg>().request));
      EXPECT_TRUE(all<ErrorMsg>(back.received).empty());
    }
  }
}

// The person's clock runs on while they are gone: back in time, the repeated
// question comes with what is left of it, which the window counts down.
TEST(Rejoin, AQuestionStillOpenComesBackWithWhatIsLeftOfItsClock) {
  constexpr std::int64_t kTurnMs = 60'000;
  ServerProcess server({"--turn-ms", std::to_string(kTurnMs)});
  WsClient a(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string token = a.nextOf<SessionTokenMsg>().token;
  const std::string code = a.nextOf<RoomStateMsg>().code;
  a.send(StartGame{});
  const std::int64_t asked = requestBase(a.nextOf<DecisionRequestMsg>().request).id;
  a.dropConnection();

  WsClient back(server.port(), 5);
  back.send(Rejoin{code, token});
  back.nextOf<ResyncEndMsg>();
  EXPECT_EQ(requestBase(back.nextOf<DecisionRequestMsg>().request).id, asked);
  std::optional<TurnEvent> turn;
  while (!turn) {
    const GameEventMsg event = back.nextOf<GameEventMsg>();
    if (const auto* t = std::get_if<TurnEvent>(&event.event)) turn = *t;
  }
  EXPECT_EQ(turn->seat, 0);
  EXPECT_FALSE(turn->thinking);
  ASSERT_TRUE(turn->deadlineMs);
  EXPECT_GT(*turn->deadlineMs, 0);
  EXPECT_LE(*turn->deadlineMs, kTurnMs);
}

TEST(Rejoin, ATokenTakesTheSeatBackOnceAndTheSeatHoldsAFreshOne) {
  ServerProcess server;
  WsClient a(server.port()), b(server.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b.send(JoinRoom{code, "Bob"});
  const std::string first = b.nextOf<SessionTokenMsg>().token;
  a.send(StartGame{});
  b.nextOf<GameStartedMsg>();

  // A copy of Bob's token takes his seat: his connection is told and closed,
  // and the seat now answers to a token only the new connection holds.
  auto copy = std::make_unique<WsClient>(server.port());
  copy->send(Rejoin{code, first});
  const SessionTokenMsg fresh = copy->nextOf<SessionTokenMsg>();
  EXPECT_EQ(fresh.seat, 1);
  EXPECT_NE(fresh.token, first);
  copy->nextOf<ResyncEndMsg>();
  EXPECT_EQ(b.nextError().code, ErrorCode::invalidToken);
  EXPECT_TRUE(b.closedByServer());

  // The retired token takes nothing back, neither while the seat is held nor
  // after its connection has gone.
  WsClient stale(server.port());
  stale.send(Rejoin{code, first});
  EXPECT_EQ(stale.nextError().code, ErrorCode::invalidToken);
  copy->dropConnection();
  copy.reset();
  stale.send(Rejoin{code, first});
  EXPECT_EQ(stale.nextError().code, ErrorCode::invalidToken);

  // The fresh one does, once more, and is retired in turn.
  WsClient back(server.port());
  back.send(Rejoin{code, fresh.token});
  const SessionTokenMsg again = back.nextOf<SessionTokenMsg>();
  EXPECT_NE(again.token, fresh.token);
  back.nextOf<ResyncEndMsg>();
  stale.send(Rejoin{code, fresh.token});
  EXPECT_EQ(stale.nextError().code, ErrorCode::invalidToken);
  EXPECT_EQ(server.log().find(again.token), std::string::npos);  // never logged
}

}  // namespace
}  // namespace tolvan::server
