// The lobby and its tables in-process, on virtual time: seating and codes,
// the grace period, idle and stuck tables, and the answers a seat may give.
#include <gtest/gtest.h>

#include <sodium.h>

#include "lobby_fixture.h"
#include "rate_limiter.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::botAnswer;
using testing::events;
using testing::LobbyFixture;
using testing::RecordingPeer;
using testing::SilentSeat;

TEST_F(LobbyFixture, SeatsByCodeAndRefusesWhatItCannotDo) {
  RecordingPeer a, b, c, d, e;
  const std::string code = create(a);
  ASSERT_EQ(code.size(), kCodeLength);
  for (char ch : code) EXPECT_NE(kCodeAlphabet.find(ch), std::string::npos);
  EXPECT_GE(a.last<SessionTokenMsg>()->token.size(), 32u);  // 128 bits or more

  std::string typed = "  " + code.substr(0, 3) + " " + code.substr(3) + " ";
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  handle(b, JoinRoom{typed, "Bob"});
  EXPECT_EQ(b.last<SessionTokenMsg>()->seat, 1);
  handle(c, JoinRoom{code, "Cy"});
  const RoomStateMsg state = *a.last<RoomStateMsg>();
  EXPECT_EQ(state.seats.size(), 3u);
  EXPECT_EQ(state.seats[2].name, "Cy");
  EXPECT_EQ(state.hostSeat, 0);
  EXPECT_EQ(c.last<RoomStateMsg>()->yourSeat, 2);

  struct Case {
    ClientMessage message;
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {JoinRoom{code, "Dee"}, ErrorCode::roomFull},
      {JoinRoom{"ZZZZZZ", "Dee"}, ErrorCode::roomNotFound},
      {JoinRoom{code, "   "}, ErrorCode::badName},
      {JoinRoom{code, std::string(25, 'x')}, ErrorCode::badName},
      {JoinRoom{code, "a\nb"}, ErrorCode::badName},
      {Rejoin{code, "not a token"}, ErrorCode::invalidToken},
      {Rejoin{"ZZZZZZ", "x"}, ErrorCode::roomNotFound},
      {StartGame{}, ErrorCode::notInRoom},
      {PlayAnswer{1, cardOf(1)}, ErrorCode::notInRoom},
      {CreateRoom{"Dee", 4, GameRules{}}, ErrorCode::badRequest},
      {CreateRoom{"Dee", 0, [] { GameRules r; r.cardsPerHand = 8; r.widowSize = 0; return r; }()}, ErrorCode::badRules},
  };
  for (const Case& k : cases) {
    handle(d, k.message);
    EXPECT_EQ(d.last<ErrorMsg>()->code, k.code) << wireType(k.message);
  }
  handle(b, StartGame{});
  EXPECT_EQ(b.last<ErrorMsg>()->code, ErrorCode::notHost);

  // Three tables is this server's limit.
  create(d);
  create(e);
  RecordingPeer f;
  handle(f, CreateRoom{"Fay", 0, GameRules{}});
  EXPECT_EQ(f.last<ErrorMsg>()->code, ErrorCode::serverFull);
}

TEST_F(LobbyFixture, PeopleOfOneNameAtOneTableAreToldApart) {
  RecordingPeer a, b, c;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "ann"});
  handle(c, JoinRoom{code, "Ann"});
  const RoomStateMsg state = *a.last<RoomStateMsg>();
  ASSERT_EQ(state.seats.size(), 3u);
  EXPECT_EQ(state.seats[0].name, "Ann");
  EXPECT_EQ(state.seats[1].name, "ann (2)");
  EXPECT_EQ(state.seats[2].name, "Ann (3)");
  // A freed name is free again.
  handle(b, LeaveRoom{});
  RecordingPeer d;
  handle(d, JoinRoom{code, "Ann"});
  EXPECT_EQ(d.last<RoomStateMsg>()->seats[1].name, "Ann (2)");
}

TEST_F(LobbyFixture, OnePersonAndTwoComputersPlayAWholeFairMatch) {
  RecordingPeer a;
  create(a, 2);
  handle(a, StartGame{});
  answerAll({&a});
  ASSERT_EQ(events<MatchFinishedEvent>(a.frames).size(), 1u);
  EXPECT_EQ(testing::hiddenCardBreach(a.frames, 0), "");
  EXPECT_TRUE(a.last<RoomStateMsg>()->started);
  EXPECT_TRUE(a.last<RoomStateMsg>()->seats[1].isAi);

  // The revealed seed and salt give back the commitment sent before the deal.
  const auto started = *a.last<GameStartedMsg>();
  const auto reveal = *a.last<SeedRevealMsg>();
  EXPECT_EQ(seedCommitment(reveal.seed, reveal.salt), started.seedCommitment);
  EXPECT_EQ(reveal.salt.size(), 64u);  // the 256-bit secret every deal came from
  EXPECT_EQ(reveal.seed, computerSeedOf(reveal.salt));
  // ... and it deals again every hand the seat was dealt.
  for (const DealEvent& deal : events<DealEvent>(a.frames)) EXPECT_EQ(deal.hand, fairDeal(reveal.salt, deal.round)->hands[0]);

  // Every question went to the person, each announced by a turn event.
  const auto requests = all<DecisionRequestMsg>(a.frames);
  EXPECT_GE(requests.size(), 7u);
  EXPECT_GE(events<TurnEvent>(a.frames).size(), requests.size());
}

TEST_F(LobbyFixture, AnswersAreCheckedBeforeTheEngineSeesThem) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(a, StartGame{});
  // Play until seat 0 has a play request with a card it may not play.
  for (int guard = 0; guard < 200; ++guard) {
    RecordingPeer* asked = a.openRequest() ? &a : b.openRequest() ? &b : nullptr;
    ASSERT_NE(asked, nullptr);
    RecordingPeer* other = asked == &a ? &b : &a;
    const AnyRequest r = *asked->openRequest();
    const auto* play = std::get_if<PlayRequest>(&r);
    if (play && play->legalCards.size() < play->hand.size()) {
      Card illegal = play->hand[0];
      for (Card c : play->hand) {
        if (std::find(play->legalCards.begin(), play->legalCards.end(), c) == play->legalCards.end()) illegal = c;
      }
      const std::vector<std::pair<ClientMessage, ErrorCode>> cases = {
          {PlayAnswer{play->id, illegal}, ErrorCode::illegalMove},
          {PlayAnswer{play->id + 100, play->legalCards[0]}, ErrorCode::illegalMove},
          {TakeWidowAnswer{play->id, true}, ErrorCode::illegalMove},
          {DiscardAnswer{play->id, {}}, ErrorCode::illegalMove},
      };
      for (const auto& [message, code] : cases) {
        handle(*asked, message);
        EXPECT_EQ(asked->last<ErrorMsg>()->code, code);
      }
      handle(*other, PlayAnswer{play->id, play->legalCards[0]});
      EXPECT_EQ(other->last<ErrorMsg>()->code, ErrorCode::notYourTurn);
      const auto before = all<GameEventMsg>(asked->frames).size();
      asked->answered.insert(play->id);
      handle(*asked, botAnswer(r));
      EXPECT_GT(all<GameEventMsg>(asked->frames).size(), before);  // the match went on
      return;
    }
    asked->answered.insert(requestBase(r).id);
    handle(*asked, botAnswer(r));
  }
  FAIL() << "no hand with an illegal card came up";
}

TEST_F(LobbyFixture, ADroppedSeatWaitsForItsPlayerThenTheComputerPlaysIt) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  const std::string tokenB = b.last<SessionTokenMsg>()->token;
  handle(a, StartGame{});
  while (!b.openRequest()) {
    ASSERT_TRUE(a.openRequest());
    const AnyRequest r = *a.openRequest();
    a.answered.insert(requestBase(r).id);
    handle(a, botAnswer(r));
  }
  const std::int64_t pendingId = requestBase(*b.openRequest()).id;
  lobby->disconnected(b);
  executor.runUntilIdle();
  EXPECT_FALSE(a.last<RoomStateMsg>()->seats[1].connected);

  // Within the grace period the question waits; a rejoin gets it again, same id.
  executor.advance(settings.graceMs - 1);
  RecordingPeer b2;
  handle(b2, Rejoin{code, tokenB});
  ASSERT_TRUE(b2.last<ResyncEndMsg>());
  EXPECT_EQ(requestBase(*b2.openRequest()).id, pendingId);
  EXPECT_FALSE(all<ResyncStartMsg>(b2.frames).empty());
  EXPECT_FALSE(events<DealEvent>(b2.frames).empty());

  // Dropped again and not back in time: the computer answers for the seat.
  lobby->disconnected(b2);
  executor.advance(settings.graceMs);
  executor.runUntilIdle();
  EXPECT_TRUE(a.last<RoomStateMsg>()->seats[1].isAi);
  answerAll({&a});
  EXPECT_EQ(events<MatchFinishedEvent>(a.frames).size(), 1u);
}

TEST_F(LobbyFixture, ATableItsHostLeftBeforeTheDealCloses) {
  RecordingPeer a, b, c;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(c, JoinRoom{code, "Cy"});
  handle(c, LeaveRoom{});  // a guest's seat is free again
  EXPECT_EQ(b.last<RoomStateMsg>()->seats[2].name, "");
  handle(a, LeaveRoom{});
  EXPECT_EQ(b.last<ErrorMsg>()->code, ErrorCode::roomNotFound);
  EXPECT_EQ(lobby->tableCount(), 0u);
  // A quick-match table has no host to wait for: it passes on.
  RecordingPeer d, e;
  handle(d, QuickMatch{"D", 0, GameRules{}});
  handle(e, QuickMatch{"E", 0, GameRules{}});
  handle(d, LeaveRoom{});
  EXPECT_EQ(e.last<RoomStateMsg>()->hostSeat, 1);
  EXPECT_EQ(lobby->tableCount(), 1u);
}

TEST_F(LobbyFixture, TablesThatNobodyIsLeftAtCloseAtOnce) {
  // The only person drops before the deal: no grace period.
  RecordingPeer a;
  create(a);
  lobby->disconnected(a);
  EXPECT_EQ(lobby->tableCount(), 0u);
  // After the deal the seat waits out its grace period, then nobody is left.
  RecordingPeer b;
  const std::string code = create(b);
  handle(b, StartGame{});
  lobby->disconnected(b);
  executor.advance(settings.graceMs - 1);
  EXPECT_EQ(lobby->tableCount(), 1u);
  executor.advance(1);
  EXPECT_EQ(lobby->tableCount(), 0u);
  RecordingPeer back;
  handle(back, Rejoin{code, b.last<SessionTokenMsg>()->token});
  EXPECT_EQ(back.last<ErrorMsg>()->code, ErrorCode::roomNotFound);
  // Leaving a started table leaves nobody either.
  RecordingPeer c;
  create(c);
  handle(c, StartGame{});
  handle(c, LeaveRoom{});
  EXPECT_EQ(lobby->tableCount(), 0u);
}

TEST_F(LobbyFixture, AFinishedTableWhosePeopleDroppedIsRemovedAfterTheIdleTime) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(a, StartGame{});
  answerAll({&a, &b});
  ASSERT_EQ(events<MatchFinishedEvent>(a.frames).size(), 1u);
  lobby->disconnected(a);
  lobby->disconnected(b);
  executor.advance(settings.idleMs);
  EXPECT_EQ(lobby->tableCount(), 0u);
}

TEST_F(LobbyFixture, AnEngineThatMakesNoProgressEndsItsTableAndFreesIt) {
  std::vector<std::function<void()>> hangUps;
  lobby = std::make_unique<Lobby>(executor, settings, [&](int, PascalRandom&, std::int64_t) {
    auto seat = std::make_unique<SilentSeat>(executor);
    hangUps.push_back(seat->hangUp());
    return seat;
  });
  RecordingPeer a;
  const std::weak_ptr<Table> table = lobby->tableByCode(create(a));
  handle(a, StartGame{});
  // The person owns the widow, or a silent computer does: answer until stuck.
  for (int i = 0; i < 3 && a.openRequest(); ++i) {
    const AnyRequest r = *a.openRequest();
    a.answered.insert(requestBase(r).id);
    handle(a, botAnswer(r));
  }
  executor.advance(settings.stuckMs * 2);
  EXPECT_EQ(a.last<ErrorMsg>()->code, ErrorCode::tableStuck);
  EXPECT_EQ(lobby->tableCount(), 0u);
  executor.runUntilIdle();
  EXPECT_TRUE(table.expired());  // the silent computer keeps nothing of the table alive
  // An answer that comes after all finds no table and frees its seat.
  for (auto& hangUp : hangUps) hangUp();
  executor.runUntilIdle();
}

TEST_F(LobbyFixture, QuickMatchSeatsLikeWithLike) {
  RecordingPeer a, b, c, d;
  handle(a, QuickMatch{"A", 1, GameRules{}});
  handle(b, QuickMatch{"B", 2, GameRules{}});                     // another strength
  handle(c, QuickMatch{"C", 1, GameRules{}.copyWith(true)});      // other rules
  EXPECT_EQ(lobby->tableCount(), 3u);
  handle(d, QuickMatch{"D", 1, GameRules{}});
  EXPECT_EQ(d.last<RoomStateMsg>()->code, a.last<RoomStateMsg>()->code);
  // A private table never takes a stranger from quick match.
  RecordingPeer e, f;
  lobby = std::make_unique<Lobby>(executor, settings);
  create(e, 1);
  handle(f, QuickMatch{"F", 1, GameRules{}});
  EXPECT_NE(f.last<RoomStateMsg>()->code, e.last<RoomStateMsg>()->code);
}

TEST_F(LobbyFixture, AFullQuickMatchTableDealsByItself) {
  RecordingPeer a, b, c;
  for (RecordingPeer* p : {&a, &b, &c}) handle(*p, QuickMatch{"P", 0, GameRules{}});
  for (RecordingPeer* p : {&a, &b, &c}) EXPECT_TRUE(p->last<GameStartedMsg>());
  // The host's own "deal", crossing the table's, is not an error; a latecomer
  // with the code hears that the table has begun.
  handle(a, StartGame{});
  EXPECT_FALSE(a.last<ErrorMsg>());
  RecordingPeer late;
  handle(late, JoinRoom{a.last<RoomStateMsg>()->code, "Late"});
  EXPECT_EQ(late.last<ErrorMsg>()->code, ErrorCode::alreadyStarted);
  answerAll({&a, &b, &c});
  for (int seat = 0; RecordingPeer* p : {&a, &b, &c}) {
    EXPECT_EQ(events<MatchFinishedEvent>(p->frames).size(), 1u);
    EXPECT_EQ(testing::hiddenCardBreach(p->frames, seat++), "");
  }
}

TEST(RateLimiter, AllowsTheBurstThenTheRate) {
  RateLimiter limiter(10, 3);
  int allowed = 0;
  for (int i = 0; i < 10; ++i) allowed += limiter.allow(0);
  EXPECT_EQ(allowed, 3);
  EXPECT_FALSE(limiter.allow(50));
  EXPECT_TRUE(limiter.allow(100));
}

TEST(Names, AreTrimmedBoundedAndVisible) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  Ann ", "Ann"},
      {"", std::nullopt},
      {"\t", std::nullopt},
      {"Ann\x01", std::nullopt},
      {"Ann\xE2\x80\xA8", std::nullopt},             // line separator
      {std::string(24, 'x'), std::string(24, 'x')},
      {"Ёжик", "Ёжик"},
      {std::string(25, 'x'), std::nullopt},
      {"Ann\xE2\x80\xAEnmilrA", std::nullopt},       // right-to-left override
      {"\xE2\x81\xA6" "Ann\xE2\x81\xA9", std::nullopt},  // left-to-right isolate
      {"An\xE2\x80\x8Bn", std::nullopt},             // zero-width space
      {"An\xE2\x80\x8Dn", std::nullopt},             // zero-width joiner
      {"\xEF\xBB\xBF" "Ann", std::nullopt},             // byte order mark
      {"\xCC\x81\xCC\x81", std::nullopt},            // combining accents alone
      {"\xE3\x85\xA4", std::nullopt},                 // Hangul filler
      {"\xE2\x80\x83\xE3\x80\x80", std::nullopt},   // em space and ideographic space
      {"Ann\xC3", std::nullopt},                       // cut-off UTF-8
      {"\xC0\x80", std::nullopt},                      // over-long encoding
      {"Jose\xCC\x81", "Jose\xCC\x81"},               // a combining accent on a letter
      {"Zoë 🂡", "Zoë 🂡"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cleanName(in, 24), out) << in;
}

}  // namespace
}  // namespace tolvan::server
