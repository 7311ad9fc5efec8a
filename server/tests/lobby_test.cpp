// The lobby and its tables in-process, on virtual time: seating and codes,
// the grace period, idle and stuck tables, and the answers a seat may give.
#include <gtest/gtest.h>

#include <sodium.h>

#include "async/manual_executor.h"
#include "lobby.h"
#include "rate_limiter.h"
#include "server_log.h"
#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::botAnswer;
using testing::events;

class RecordingPeer : public Peer {
 public:
  void send(const std::string& frame) override {
    ASSERT_LE(frame.size(), kMaxFrameChars);
    frames.push_back(decodeServerMessage(frame));
  }
  void close() override { closed = true; }
  std::string describe() const override { return "test peer"; }

  template <class T>
  std::optional<T> last() const {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if (const T* t = std::get_if<T>(&*it)) return *t;
    }
    return std::nullopt;
  }
  std::optional<AnyRequest> openRequest() const {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if (const auto* r = std::get_if<DecisionRequestMsg>(&*it)) return answered.count(requestBase(r->request).id)
                                                                            ? std::nullopt
                                                                            : std::optional(r->request);
    }
    return std::nullopt;
  }
  std::vector<ServerMessage> frames;
  std::set<std::int64_t> answered;
  bool closed = false;
};

// A computer seat that never answers: its table can only get stuck.
class SilentSeat : public PlayerController {
 public:
  explicit SilentSeat(Executor& e) : _widow(e), _discard(e), _play(e) {}
  Task<bool> takeWidow(WidowContext) override { co_return co_await _widow; }
  Task<CardList> discard(DiscardContext) override { co_return co_await _discard; }
  Task<Card> play(PlayContext) override { co_return co_await _play; }

 private:
  Completion<bool> _widow;
  Completion<CardList> _discard;
  Completion<Card> _play;
};

struct LobbyFixture : ::testing::Test {
  ManualExecutor executor;
  ServerSettings settings = [] {
    ServerSettings s;
    s.graceMs = 1'000;
    s.idleMs = 5'000;
    s.stuckMs = 10'000;
    s.maxTables = 3;
    return s;
  }();
  std::unique_ptr<Lobby> lobby = std::make_unique<Lobby>(executor, settings);
  LobbyFixture() { setLogQuiet(true); }

  void handle(RecordingPeer& peer, const ClientMessage& m) {
    lobby->handle(peer, m);
    executor.runUntilIdle();
  }
  std::string create(RecordingPeer& peer, int skill = 0) {
    handle(peer, CreateRoom{"Ann", skill, GameRules{}});
    return peer.last<RoomStateMsg>()->code;
  }
  // Answers open requests like a bot until nothing is asked any more.
  void answerAll(std::vector<RecordingPeer*> peers) {
    for (bool asked = true; asked;) {
      asked = false;
      for (RecordingPeer* p : peers) {
        if (auto r = p->openRequest()) {
          p->answered.insert(requestBase(*r).id);
          handle(*p, botAnswer(*r));
          asked = true;
        }
      }
    }
  }
};

TEST_F(LobbyFixture, SeatsByCodeAndRefusesWhatItCannotDo) {
  RecordingPeer a, b, c, d, e;
  const std::string code = create(a);
  ASSERT_EQ(code.size(), kCodeLength);
  for (char ch : code) EXPECT_NE(kCodeAlphabet.find(ch), std::string::npos);
  EXPECT_GE(a.last<SessionTokenMsg>()->token.size(), 32u);  // 128 bits or more

  std::string typed = "  " + code + " ";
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
    std::string code;
  };
  const std::vector<Case> cases = {
      {JoinRoom{code, "Dee"}, "room_full"},
      {JoinRoom{"ZZZZZZ", "Dee"}, "room_not_found"},
      {JoinRoom{code, "   "}, "bad_name"},
      {JoinRoom{code, std::string(25, 'x')}, "bad_name"},
      {JoinRoom{code, "a\nb"}, "bad_name"},
      {Rejoin{code, "not a token"}, "invalid_token"},
      {Rejoin{"ZZZZZZ", "x"}, "room_not_found"},
      {StartGame{}, "not_in_room"},
      {PlayAnswer{1, cardOf(1)}, "not_in_room"},
      {CreateRoom{"Dee", 4, GameRules{}}, "bad_request"},
      {CreateRoom{"Dee", 0, [] { GameRules r; r.cardsPerHand = 8; r.widowSize = 0; return r; }()}, "bad_rules"},
  };
  for (const Case& k : cases) {
    handle(d, k.message);
    EXPECT_EQ(d.last<ErrorMsg>()->code, k.code) << wireType(k.message);
  }
  handle(b, StartGame{});
  EXPECT_EQ(b.last<ErrorMsg>()->code, "not_host");

  // Three tables is this server's limit.
  create(d);
  create(e);
  RecordingPeer f;
  handle(f, CreateRoom{"Fay", 0, GameRules{}});
  EXPECT_EQ(f.last<ErrorMsg>()->code, "server_full");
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
  EXPECT_EQ(seedCommitment(static_cast<std::uint32_t>(reveal.seed), reveal.salt), started.seedCommitment);
  // ... and replaying the seed deals the hands the seat was dealt.
  PascalRandom random(reveal.seed);
  EXPECT_EQ(events<DealEvent>(a.frames)[0].hand, Deal::next(random).hands[0]);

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
      const std::vector<std::pair<ClientMessage, std::string>> cases = {
          {PlayAnswer{play->id, illegal}, "illegal_move"},
          {PlayAnswer{play->id + 100, play->legalCards[0]}, "illegal_move"},
          {TakeWidowAnswer{play->id, true}, "illegal_move"},
          {DiscardAnswer{play->id, {}}, "illegal_move"},
      };
      for (const auto& [message, code] : cases) {
        handle(*asked, message);
        EXPECT_EQ(asked->last<ErrorMsg>()->code, code);
      }
      handle(*other, PlayAnswer{play->id, play->legalCards[0]});
      EXPECT_EQ(other->last<ErrorMsg>()->code, "not_your_turn");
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

TEST_F(LobbyFixture, LeavingBeforeTheDealFreesTheSeatAndPassesTheHost) {
  RecordingPeer a, b;
  const std::string code = create(a);
  handle(b, JoinRoom{code, "Bob"});
  handle(a, LeaveRoom{});
  EXPECT_EQ(b.last<RoomStateMsg>()->hostSeat, 1);
  EXPECT_EQ(b.last<RoomStateMsg>()->seats[0].name, "");
  handle(b, LeaveRoom{});
  EXPECT_EQ(lobby->tableCount(), 0u);
}

TEST_F(LobbyFixture, TablesWithNobodyConnectedAreRemovedAfterTheIdleTime) {
  RecordingPeer a;
  const std::string code = create(a);
  handle(a, StartGame{});
  lobby->disconnected(a);
  executor.advance(settings.graceMs);  // the computer finishes the match
  executor.runUntilIdle();
  EXPECT_EQ(lobby->tableCount(), 1u);
  executor.advance(settings.idleMs);
  EXPECT_EQ(lobby->tableCount(), 0u);
  RecordingPeer back;
  handle(back, Rejoin{code, a.last<SessionTokenMsg>()->token});
  EXPECT_EQ(back.last<ErrorMsg>()->code, "room_not_found");
}

TEST_F(LobbyFixture, AnEngineThatMakesNoProgressEndsItsTable) {
  lobby = std::make_unique<Lobby>(executor, settings,
                                  [this](int, PascalRandom&, std::int64_t) { return std::make_unique<SilentSeat>(executor); });
  RecordingPeer a;
  create(a);
  handle(a, StartGame{});
  // The person owns the widow, or a silent computer does: answer until stuck.
  for (int i = 0; i < 3 && a.openRequest(); ++i) {
    const AnyRequest r = *a.openRequest();
    a.answered.insert(requestBase(r).id);
    handle(a, botAnswer(r));
  }
  executor.advance(settings.stuckMs * 2);
  EXPECT_EQ(a.last<ErrorMsg>()->code, "table_stuck");
  EXPECT_EQ(lobby->tableCount(), 0u);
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
  EXPECT_EQ(late.last<ErrorMsg>()->code, "already_started");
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

TEST(Names, AreTrimmedAndBounded) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  Ann ", "Ann"},     {"", std::nullopt},         {"\t", std::nullopt},
      {"Ann\x01", std::nullopt}, {"Ann\xE2\x80\xA8", std::nullopt}, {std::string(24, 'x'), std::string(24, 'x')},
      {"Ёжик", "Ёжик"},      {std::string(25, 'x'), std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cleanName(in, 24), out) << in;
}

}  // namespace
}  // namespace tolvan::server
