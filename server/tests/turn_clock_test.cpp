// In-process on virtual time: the turn clock, seats away after time-outs, a
// rejoin while the computer is answering, and the limits on opening tables.
#include "lobby_fixture.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::botAnswer;
using testing::events;
using testing::LobbyFixture;
using testing::RecordingPeer;
using testing::SlowSeat;

constexpr std::int64_t kThinkMs = 500;

struct TurnClock : LobbyFixture {
  TurnClock() {
    settings.turnMs = 2'000;
    settings.stuckMs = 100'000;
    lobby = std::make_unique<Lobby>(executor, settings, [this](int skill, PascalRandom& r, std::int64_t seed) {
      return std::make_unique<SlowSeat>(executor, kThinkMs, computerSeat(skill, r, seed));
    });
  }
  // Lets virtual time run, other answering at once, until p is asked something.
  std::optional<AnyRequest> waitForRequest(RecordingPeer& p, RecordingPeer& other) {
    for (int i = 0; i < 400 && !p.openRequest() && events<MatchFinishedEvent>(p.frames).empty(); ++i) {
      if (auto r = other.openRequest()) {
        other.answered.insert(requestBase(*r).id);
        handle(other, botAnswer(*r));
      } else {
        executor.advance(kThinkMs / 5);
      }
    }
    return p.openRequest();
  }
  int cardsPlayedBy(const RecordingPeer& p, int seat) {
    int n = 0;
    for (const auto& e : events<CardPlayedEvent>(p.frames)) n += e.seat == seat;
    return n;
  }
};

TEST_F(TurnClock, TheComputerAnswersATimedOutQuestionAndThreeInARowMakeTheSeatAway) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(a, StartGame{});
  // Bob never answers; Ann always does at once.
  int timeouts = 0;
  while (timeouts < 3) {
    if (auto r = a.openRequest()) {
      a.answered.insert(requestBase(*r).id);
      handle(a, botAnswer(*r));
      continue;
    }
    if (auto r = b.openRequest()) {
      const std::int64_t id = requestBase(*r).id;
      executor.advance(settings.turnMs - 1);
      ASSERT_EQ(requestBase(*b.openRequest()).id, id);  // still his to answer
      executor.advance(1 + kThinkMs);
      b.answered.insert(id);
      ++timeouts;
      // The table goes on; Bob is still asked as a person until the third.
      if (timeouts < 3) {
        EXPECT_FALSE(a.last<RoomStateMsg>()->seats[1].isAi);
      }
      continue;
    }
    executor.advance(kThinkMs);
  }
  EXPECT_TRUE(a.last<RoomStateMsg>()->seats[1].isAi);
  // Away, he is still asked; his answer in time brings him back.
  const auto r = waitForRequest(b, a);
  ASSERT_TRUE(r);
  b.answered.insert(requestBase(*r).id);
  handle(b, botAnswer(*r));
  EXPECT_FALSE(b.last<RoomStateMsg>()->seats[1].isAi);
  EXPECT_FALSE(b.last<ErrorMsg>());
}

// A click that crossed the computer's answer names a request that is settled:
// the server refuses it, says so in its log, and the next question is the
// person's as before.
TEST_F(TurnClock, AnAnswerToASettledRequestIsRefusedAndLogged) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(a, StartGame{});
  const AnyRequest stale = *waitForRequest(b, a);
  executor.advance(settings.turnMs + kThinkMs);  // the computer answers for him
  b.answered.insert(requestBase(stale).id);
  const std::size_t played = events<CardPlayedEvent>(a.frames).size();
  setLogQuiet(false);
  ::testing::internal::CaptureStderr();
  handle(b, botAnswer(stale));
  const std::string log = ::testing::internal::GetCapturedStderr();
  setLogQuiet(true);
  ASSERT_TRUE(b.last<ErrorMsg>());
  EXPECT_TRUE(b.last<ErrorMsg>()->code == ErrorCode::illegalMove || b.last<ErrorMsg>()->code == ErrorCode::notYourTurn);
  EXPECT_NE(log.find("seat 1 answered request " + std::to_string(requestBase(stale).id)), std::string::npos) << log;
  EXPECT_EQ(events<CardPlayedEvent>(a.frames).size(), played);
  const auto next = waitForRequest(b, a);
  ASSERT_TRUE(next);
  EXPECT_GT(requestBase(*next).id, requestBase(stale).id);
  const std::size_t errors = all<ErrorMsg>(b.frames).size();
  b.answered.insert(requestBase(*next).id);
  handle(b, botAnswer(*next));
  EXPECT_EQ(all<ErrorMsg>(b.frames).size(), errors);
}

TEST_F(TurnClock, ARejoinDuringATakeOverGivesTheQuestionBackToThePerson) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  const std::string token = b.last<SessionTokenMsg>()->token;
  handle(a, StartGame{});
  const AnyRequest asked = *waitForRequest(b, a);
  lobby->disconnected(b);
  executor.advance(settings.graceMs + kThinkMs / 2);  // away: the computer is thinking for him
  RecordingPeer back;
  handle(back, Rejoin{code, token});
  ASSERT_EQ(requestBase(*back.openRequest()).id, requestBase(asked).id);
  const int before = cardsPlayedBy(a, 1);
  executor.advance(kThinkMs);  // the computer's answer comes now, and is not used
  EXPECT_EQ(cardsPlayedBy(a, 1), before);
  back.answered.insert(requestBase(asked).id);
  handle(back, botAnswer(asked));
  EXPECT_FALSE(back.last<ErrorMsg>()) << back.last<ErrorMsg>()->code;
  // His own answer is what the table saw.
  if (const auto* play = std::get_if<PlayRequest>(&asked)) {
    EXPECT_EQ(events<CardPlayedEvent>(a.frames).back(), (CardPlayedEvent{1, play->legalCards[0]}));
  }
  EXPECT_FALSE(a.last<RoomStateMsg>()->seats[1].isAi);
}

TEST_F(LobbyFixture, OneConnectionOrAddressCannotFillTheServer) {
  settings.maxTables = 100;
  settings.maxTablesPerAddress = 3;
  settings.tableBurst = 4;
  settings.tablesPerMinute = 6;  // one every ten seconds
  lobby = std::make_unique<Lobby>(executor, settings);
  // Tables opened from one address and not finished are counted...
  std::vector<std::unique_ptr<RecordingPeer>> peers;
  auto open = [&](const std::string& address) {
    peers.push_back(std::make_unique<RecordingPeer>());
    peers.back()->address = address;
    handle(*peers.back(), CreateRoom{"P", 0, GameRules{}});
    return peers.back()->last<ErrorMsg>() ? std::optional(peers.back()->last<ErrorMsg>()->code) : std::nullopt;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(open("10.0.0.1"), std::nullopt);
  EXPECT_EQ(open("10.0.0.1"), ErrorCode::rateLimited);
  EXPECT_EQ(open("10.0.0.2"), std::nullopt);  // another address is not held up
  // ... and openings are paced: one table left frees a place, but the burst is spent.
  handle(*peers[0], LeaveRoom{});
  EXPECT_EQ(open("10.0.0.1"), std::nullopt);
  handle(*peers[1], LeaveRoom{});
  EXPECT_EQ(open("10.0.0.1"), ErrorCode::rateLimited);
  executor.advance(10'000);
  EXPECT_EQ(open("10.0.0.1"), std::nullopt);
  // A connection whose tables others have joined cannot open more than its share.
  RecordingPeer host, guest1, guest2;
  host.address = "10.0.0.3";
  for (int i = 0; i < 3; ++i) {
    handle(host, CreateRoom{"H", 0, GameRules{}});
    RecordingPeer& guest = i == 0 ? guest1 : guest2;
    if (i < 2) handle(guest, JoinRoom{host.last<RoomStateMsg>()->code, "G"});
    if (i < 2) handle(host, StartGame{});
  }
  EXPECT_EQ(host.last<ErrorMsg>()->code, ErrorCode::rateLimited);
}

}  // namespace
}  // namespace tolvan::server
