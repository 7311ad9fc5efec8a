// NetworkMatchDriver on a real table offscreen, answering through a real
// connection: placeholder deals and swaps, answers and their resend, hidden
// put-backs, catching up and the end of the match.
#include "app_test_support.h"
#include "async/launch.h"
#include "net/game_client.h"
#include "net/network_driver.h"
#include "online_support.h"
#include "screens/seat_narrator.h"
#include "screens/table_chrome.h"

namespace tolvan::testing {
namespace {

CardList cards(std::initializer_list<int> numbers) {
  CardList list;
  for (int n : numbers) list.push_back(*cardByNumber(n));
  return list;
}
Card card(int number) { return *cardByNumber(number); }

class DriverTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
  }
  void TearDown() override {
    driver.reset();
    game.reset();
    StoreTest::TearDown();
  }

  void start(int mySeat = 0) {
    Completion<void> connected = launch(uiExecutor(), client.connect());
    ASSERT_TRUE(waitFor([&] { return connected.isDone(); }));
    game = Tolvan::network(narrator, [] {}, {"Me", "Ann", "Bo"}, GameRules{}, uiExecutor());
    tellTable(game.get(), view);
    view.resize(1280, 720);
    view.show();
    view.setGame(game.get());
    auto computerName = [](int seat) { return QString("Computer %1").arg(seat + 1); };
    driver = std::make_unique<NetworkMatchDriver>(computerName, client, *game, mySeat, GameRules{}, uiExecutor());
    driver->onAnsweredForYou = [this](const NetworkMatchDriver::AnsweredForYou& a) { answeredForYou.push_back(a); };
  }
  void deliver(const GameEvent& event) { driver->deliver(GameEventMsg{event}); }
  void deliver(const ServerMessage& message) { driver->deliver(message); }
  bool settle() {
    return waitFor([&] { return driver->idle() && game->loaded(); });
  }
  int placeOf(int number) const { return game->table()->componentFor(card(number))->seat; }
  int countAt(int place) const {
    int n = 0;
    for (const CardComponent* c : game->table()->cards()) n += c->seat == place;
    return n;
  }

  FramePeer peer;
  GameClient client{uiExecutor(), peer.url()};
  SeatNarrator narrator{[this] { return game ? game->names() : QStringList(); }};
  TableView view;
  std::unique_ptr<Tolvan> game;
  std::unique_ptr<NetworkMatchDriver> driver;
  std::vector<NetworkMatchDriver::AnsweredForYou> answeredForYou;
};

TEST_F(DriverTest, DealsPlaceholdersInNumberOrder) {
  const Deal deal = NetworkMatchDriver::placeholderDeal(cards({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(deal.hands[1], cards({8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(deal.hands[2], cards({15, 16, 17, 18, 19, 20, 21}));
  EXPECT_EQ(deal.widow, cards({22, 23, 24}));

  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  ASSERT_TRUE(settle());
  for (int n = 1; n <= 24; ++n) {
    const int expected = n <= 7 ? 0 : n <= 14 ? 1 : n <= 21 ? 2 : place::kWidow;
    EXPECT_EQ(placeOf(n), expected) << n;
  }
}

TEST_F(DriverTest, ACardPlayedElsewhereIsSwappedInAndHandsKeepTheirSizes) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(TrickStartEvent{2, 0});
  // Card 9 stands in at seat 1; seat 2 plays it for real.
  deliver(CardPlayedEvent{2, card(9)});
  ASSERT_TRUE(settle());
  EXPECT_EQ(placeOf(9), place::kTrick);
  EXPECT_EQ(placeOf(15), 1);  // the first unknown card of seat 2 took its place
  EXPECT_EQ(countAt(1), 7);
  EXPECT_EQ(countAt(2), 6);

  // Seat 0's own card never moves a placeholder.
  deliver(CardPlayedEvent{0, card(3)});
  ASSERT_TRUE(settle());
  EXPECT_EQ(countAt(0), 6);
  EXPECT_EQ(countAt(1), 7);
  EXPECT_EQ(countAt(2), 6);
}

TEST_F(DriverTest, AnswersAPlayAtOnceAndResendsARepeatedRequest) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 17}), 0});
  deliver(TrickStartEvent{0, 0});
  PlayRequest request;
  request.id = 12;
  request.seat = 0;
  request.hand = cards({1, 2, 3, 4, 5, 6, 17});
  request.legalCards = request.hand;
  request.trickLeader = 0;
  request.trickPoints = {0, 0, 0};
  deliver(DecisionRequestMsg{request});
  ASSERT_TRUE(waitFor([&] { return game->playQuestionPending(); }));
  ASSERT_TRUE(game->tryPlay(card(17)));
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1 && driver->idle(); }));
  EXPECT_EQ(peer.frames()[0], R"({"v":2,"type":"playAnswer","id":12,"card":17})");
  // The card is on the trick before the server's echo…
  EXPECT_EQ(placeOf(17), place::kTrick);
  const QPointF at = game->table()->componentFor(card(17))->pos();
  ASSERT_EQ(game->observer()->ownCardShown(), card(17));
  // …and the echo does not fly it again.
  deliver(CardPlayedEvent{0, card(17)});
  ASSERT_TRUE(settle());
  EXPECT_FALSE(game->observer()->ownCardShown().has_value());
  EXPECT_EQ(game->table()->componentFor(card(17))->pos(), at);

  // After a rejoin the server repeats the request: the same answer goes again, unasked.
  deliver(DecisionRequestMsg{request});
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 2; }));
  EXPECT_EQ(peer.frames()[1], peer.frames()[0]);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(game->playQuestionPending());
  EXPECT_TRUE(answeredForYou.empty()) << "the person's own card is no notice";
}

// The server answers for the person (the clock ran out): the open question
// goes the moment the event arrives, however far behind the table is, a late
// click or tap does nothing and sends nothing, and the person hears what
// was decided for them.
TEST_F(DriverTest, TheServersDecisionTakesBackTheOpenQuestionAtOnce) {
  using Kind = NetworkMatchDriver::AnsweredForYou::Kind;
  const CardList dealt = cards({1, 2, 3, 4, 5, 6, 17});
  const CardList widow = cards({8, 16, 24});
  CardList withWidow = dealt;
  for (Card c : widow) withWidow.push_back(c);
  TakeWidowRequest widowRequest;
  widowRequest.id = 3;
  widowRequest.hand = dealt;
  widowRequest.widow = widow;
  widowRequest.marks = {0, 0, 0};
  DiscardRequest putBackRequest;
  putBackRequest.id = 4;
  putBackRequest.hand = withWidow;
  putBackRequest.dealtHand = dealt;
  putBackRequest.widow = widow;
  struct Case {
    const char* what;
    std::vector<GameEvent> before;
    AnyRequest request;
    GameEvent decided;
    Kind kind;
    CardList reported;
  };
  const Case cases[] = {
      {"play", {TrickStartEvent{0, 0}}, playRequest(5, dealt), CardPlayedEvent{0, card(3)}, Kind::play, cards({3})},
      {"widow", {WidowOwnerEvent{0, widow}}, widowRequest, WidowDecisionEvent{0, false, 0}, Kind::refuse, {}},
      {"put-back",
       {WidowOwnerEvent{0, widow}, WidowDecisionEvent{0, true, 0}},
       putBackRequest,
       DiscardEvent{0, cards({1, 2, 3}), 0},
       Kind::putBack,
       cards({1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver.reset();
    game.reset();
    answeredForYou.clear();
    start();
    deliver(DealEvent{dealt, 0});
    for (const GameEvent& e : c.before) deliver(e);
    deliver(DecisionRequestMsg{c.request});
    ASSERT_TRUE(waitFor([&] { return driver->asking().has_value() && game->hintQuestion().has_value(); }));
    // Halfway through choosing: a card raised, or two cards picked.
    if (std::holds_alternative<DiscardRequest>(c.request)) {
      game->toggleDiscardPick(card(16));
      game->toggleDiscardPick(card(17));
    }
    const int framesBefore = peer.frames().size();
    deliver(c.decided);
    EXPECT_FALSE(game->playQuestionPending());
    EXPECT_TRUE(!game->prompt() || game->prompt()->answered());
    EXPECT_FALSE(game->tryPlay(card(17)));
    game->confirmDiscard();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(runPosted());
    // A frame sent now reaches the server after any answer the settled question set off.
    client.send(LeaveRoom{});
    ASSERT_TRUE(waitFor([&] { return peer.frames().size() > framesBefore; }));
    EXPECT_EQ(peer.frames().size(), framesBefore + 1);
    EXPECT_EQ(wireType(decodeClientMessage(peer.frames().back().toStdString())), "leaveRoom")
        << "nothing answers a settled question";
    EXPECT_EQ(countAt(place::kPicked), 0);
    EXPECT_EQ(placeOf(17), 0);
    ASSERT_EQ(answeredForYou.size(), 1u);
    EXPECT_EQ(answeredForYou[0].kind, c.kind);
    EXPECT_EQ(answeredForYou[0].cards, c.reported);
  }
}

// The person's click crossed the computer's answer: the card the server took
// is the one on the trick, and the card shown ahead goes back to the hand.
TEST_F(DriverTest, AnAnswerThatCrossedTheServersGoesBackToTheHand) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 17}), 0});
  deliver(TrickStartEvent{0, 0});
  deliver(DecisionRequestMsg{playRequest(12, cards({1, 2, 3, 4, 5, 6, 17}))});
  ASSERT_TRUE(waitFor([&] { return game->playQuestionPending(); }));
  ASSERT_TRUE(game->tryPlay(card(17)));
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1 && driver->idle(); }));
  ASSERT_EQ(placeOf(17), place::kTrick);
  deliver(CardPlayedEvent{0, card(3)});
  ASSERT_TRUE(settle());
  EXPECT_EQ(placeOf(3), place::kTrick);
  EXPECT_EQ(placeOf(17), 0);
  EXPECT_EQ(countAt(place::kTrick), 1);
  EXPECT_EQ(countAt(0), 6);
  EXPECT_FALSE(game->observer()->ownCardShown().has_value());
  ASSERT_EQ(answeredForYou.size(), 1u);
  EXPECT_EQ(answeredForYou[0].cards, cards({3}));
}

// A request that waits behind the event that settles it is never asked.
TEST_F(DriverTest, ARequestSettledBeforeItsTurnIsNeverAsked) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 17}), 0});
  deliver(TrickStartEvent{0, 0});
  deliver(DecisionRequestMsg{playRequest(12, cards({1, 2, 3, 4, 5, 6, 17}))});
  deliver(CardPlayedEvent{0, card(3)});
  bool asked = false;
  ASSERT_TRUE(waitFor([&] {
    asked |= game->playQuestionPending() || driver->asking().has_value();
    return driver->idle() && game->loaded();
  }));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(peer.frames().isEmpty());
  EXPECT_EQ(placeOf(3), place::kTrick);
  EXPECT_EQ(answeredForYou.size(), 1u);
}

// A table that has fallen behind the server (here: every message older than
// a short clock allows) replays at the zero pace until it has caught up, then
// returns to the person's pace.
TEST_F(DriverTest, ADriverThatFellBehindCatchesUpAtTheZeroPace) {
  GameSettings::instance().setAnimationSpeed(AnimationSpeed::normal);
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 17}), 0});
  ASSERT_TRUE(settle());
  EXPECT_FALSE(driver->hurrying());
  deliver(TurnEvent{2, false, 800});
  deliver(TrickStartEvent{2, 0});
  deliver(CardPlayedEvent{2, card(15)});
  deliver(CardPlayedEvent{0, card(1)});
  deliver(CardPlayedEvent{1, card(8)});
  deliver(TrickWonEvent{1, 0});
  uiExecutor().advanceClock(1000);
  ASSERT_TRUE(settle());
  EXPECT_GE(driver->hurried(), 5);
  EXPECT_FALSE(driver->hurrying());
  EXPECT_EQ(game->table()->pace(), GameSettings::instance().pace());
  EXPECT_EQ(countAt(place::kCollected), 3);
  EXPECT_EQ(driver->lags().size(), 7u);
}

TEST_F(DriverTest, AHiddenPutBackShowsThreeUnknownCardsOfThatSeat) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(WidowOwnerEvent{1, std::nullopt});
  deliver(WidowDecisionEvent{1, true, 0});
  ASSERT_TRUE(settle());
  EXPECT_EQ(countAt(1), 10);
  EXPECT_EQ(countAt(place::kWidow), 0);
  // Seat 1 had played nothing known: its first three cards in table order go.
  deliver(DiscardEvent{1, std::nullopt, 14});
  ASSERT_TRUE(settle());
  EXPECT_EQ(countAt(1), 7);
  EXPECT_EQ(game->observer()->points(), (SeatPoints{0, 14, 0}));
}

// The server tells each event's points; the table shows them added up per
// round, a refused widow's included, and starts again at the next deal.
TEST_F(DriverTest, TheServersPointsAddUpPerRound) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(WidowOwnerEvent{2, std::nullopt});
  deliver(WidowDecisionEvent{2, false, 21});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->observer()->points(), (SeatPoints{0, 0, 21}));
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 1});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->observer()->points(), (SeatPoints{0, 0, 0}));
}

TEST_F(DriverTest, ARevealedWidowIsSwappedToTheWidowPlace) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  // The widow really holds 8, 16 and 24: two of them stand at the seats.
  deliver(WidowOwnerEvent{0, cards({8, 16, 24})});
  ASSERT_TRUE(settle());
  for (int n : {8, 16, 24}) EXPECT_EQ(placeOf(n), place::kWidow) << n;
  EXPECT_EQ(countAt(1), 7);
  EXPECT_EQ(countAt(2), 7);
}

TEST_F(DriverTest, SeatsAreRotatedSoThePersonIsSeatZero) {
  start(/*mySeat=*/2);
  deliver(RoomStateMsg{"ABC234", {{0, "Ann", false, true}, {1, "", true, true}, {2, "Me", false, true}}, 0, 2,
                       true});
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(TrickStartEvent{0, 0});
  deliver(CardPlayedEvent{0, card(20)});  // server seat 0 is local seat 1
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->names(), (QStringList{"Me", "Ann", "Computer 3"}));
  EXPECT_EQ(placeOf(20), place::kTrick);
  EXPECT_EQ(countAt(1), 6);
}

// A defender learns the soloist's put-back only with the round's result: the
// running points lack it, the totals at the end hold it. The soloist counts
// their own at once.
TEST_F(DriverTest, AnotherSeatsPutBackCountsOnlyWithTheRoundsTotals) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(WidowOwnerEvent{1, std::nullopt});
  deliver(WidowDecisionEvent{1, true, 0});
  deliver(DiscardEvent{1, std::nullopt, 0});
  deliver(TrickWonEvent{1, 11});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->observer()->points(), (SeatPoints{0, 11, 0}));
  deliver(RoundFinishedEvent{1, true, {30, 80, 10}});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->observer()->points(), (SeatPoints{30, 80, 10}));

  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 1});
  deliver(WidowOwnerEvent{0, cards({8, 9, 10})});
  deliver(WidowDecisionEvent{0, true, 0});
  ASSERT_TRUE(settle());
  deliver(DiscardEvent{0, cards({1, 2, 3}), 17});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->observer()->points(), (SeatPoints{17, 0, 0}));
}

// A long match's records come in pieces after the start of the catch-up; a
// piece outside a catch-up, or past the count announced, is dropped whole.
TEST_F(DriverTest, ACatchUpGathersItsRoundRecordsFromEveryPiece) {
  LogCapture log;
  start(/*mySeat=*/1);
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  ASSERT_TRUE(settle());
  std::vector<RoundRecord> records(5);
  for (int i = 0; i < 5; ++i) records[static_cast<std::size_t>(i)].marksAfter = {i, 0, 0};
  deliver(ResyncHistoryMsg{{records[0]}});  // before any catch-up
  deliver(ResyncStartMsg{{4, 0, 0}, {records[0], records[1]}, 5});
  deliver(ResyncHistoryMsg{{records[2], records[3]}});
  deliver(ResyncHistoryMsg{{records[4], records[4]}});  // one more than announced
  deliver(ResyncHistoryMsg{{records[4]}});
  deliver(ResyncEndMsg{});
  ASSERT_TRUE(settle());
  ASSERT_EQ(driver->history().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Seen from seat 1: the server's seat 0 is the local seat 2.
    EXPECT_EQ(driver->history()[static_cast<std::size_t>(i)].marksAfter, (Marks{0, 0, i}));
  }
  EXPECT_EQ(game->marks(), (Marks{0, 0, 4}));
  int dropped = 0;
  for (const QString& line : log.lines()) dropped += line.startsWith("NetworkMatchDriver: ");
  EXPECT_EQ(dropped, 2);
}

TEST_F(DriverTest, CatchingUpRunsAtFastForwardUntilTheEnd) {
  GameSettings::instance().setAnimationSpeed(AnimationSpeed::normal);
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  ASSERT_TRUE(settle());
  RoundRecord record;
  record.marksAfter = {2, 0, 4};
  deliver(ResyncStartMsg{{2, 0, 4}, {record}});
  ASSERT_TRUE(settle());
  EXPECT_TRUE(game->table()->pace().still());
  EXPECT_EQ(game->table()->pace().trickHoldMs, 0);
  EXPECT_TRUE(game->observer()->replaying());
  EXPECT_EQ(game->marks(), (Marks{2, 0, 4}));
  EXPECT_EQ(driver->history().size(), 1u);
  deliver(ResyncEndMsg{});
  ASSERT_TRUE(settle());
  EXPECT_EQ(game->table()->pace(), GameSettings::instance().pace());
  EXPECT_EQ(game->table()->pace().trickHoldMs, 1200);

  // Leaving in the middle of a catch-up never leaves the table at the zero pace.
  deliver(ResyncStartMsg{{2, 0, 4}, {}});
  ASSERT_TRUE(settle());
  driver->dispose();
  EXPECT_FALSE(game->table()->pace().still());
}

TEST_F(DriverTest, AMatchWithoutALoserFinishesWithNoLosingSeat) {
  start(/*mySeat=*/1);
  deliver(MatchFinishedEvent{std::nullopt, {3, 5, 7}});
  ASSERT_TRUE(waitFor([&] { return game->result().has_value(); }));
  EXPECT_FALSE(game->result()->tolvan.has_value());
  EXPECT_EQ(game->result()->marks, (Marks{5, 7, 3}));
}

TEST_F(DriverTest, AFailedMessageIsLoggedAndTheChainGoesOn) {
  LogCapture log;
  start();
  deliver(ResyncStartMsg{{1, 2}, {}});  // a per-seat list of the wrong length
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  ASSERT_TRUE(settle());
  EXPECT_EQ(countAt(1), 7);
  bool logged = false;
  for (const QString& line : log.lines()) logged |= line.startsWith("NetworkMatchDriver: ");
  EXPECT_TRUE(logged);
}

TEST_F(DriverTest, ThePersonsOwnPutBackLeavesWhenTheServerConfirmsIt) {
  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(WidowOwnerEvent{0, cards({8, 16, 24})});
  deliver(WidowDecisionEvent{0, true, 0});
  DiscardRequest request;
  request.id = 7;
  request.hand = cards({1, 2, 3, 4, 5, 6, 7, 8, 16, 24});
  request.dealtHand = cards({1, 2, 3, 4, 5, 6, 7});
  request.widow = cards({8, 16, 24});
  deliver(DecisionRequestMsg{request});
  ASSERT_TRUE(waitFor([&] { return game->prompt() && game->prompt()->kind() == PromptKind::discard; }));
  for (int n : {8, 16, 24}) game->toggleDiscardPick(card(n));
  game->confirmDiscard();
  ASSERT_TRUE(waitFor([&] { return peer.frames().size() == 1 && driver->idle(); }));
  EXPECT_EQ(countAt(place::kPicked), 3);
  LogCapture log;
  deliver(DiscardEvent{0, cards({8, 16, 24}), 0});
  ASSERT_TRUE(settle());
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('|').toStdString();
  EXPECT_EQ(countAt(0), 7);
  EXPECT_EQ(countAt(place::kPicked), 0);
}

// A frame that contradicts the table is dropped before anything moves: the
// log says why, every card stays where it was and the next frame is handled.
TEST_F(DriverTest, FramesThatContradictTheTableAreDroppedAndPlayGoesOn) {
  struct Case {
    ServerMessage message;
    const char* why;
  };
  auto play = [](CardList legal) {
    PlayRequest r;
    r.id = 40;
    r.hand = cards({1, 2, 3, 4, 5, 6, 7});
    r.legalCards = legal;
    r.trickPoints = {0, 0, 0};
    return DecisionRequestMsg{r};
  };
  DiscardRequest putBack;
  putBack.id = 41;
  putBack.hand = cards({1, 2, 3, 4, 5, 6, 7, 20, 21, 22});
  const std::vector<Case> duringAFullTrick = {
      {GameEventMsg{CardPlayedEvent{1, card(10)}}, "a fourth card in one trick"},
      {GameEventMsg{TrickStartEvent{1, 1}}, "a new trick before the last one was won"},
  };
  const std::vector<Case> betweenTricks = {
      {GameEventMsg{CardPlayedEvent{1, card(2)}}, "another seat played a card of the person's hand"},
      {GameEventMsg{CardPlayedEvent{2, card(9)}}, "a card played twice in one round"},
      {GameEventMsg{CardPlayedEvent{0, card(20)}}, "the person played a card they do not hold"},
      {GameEventMsg{DealEvent{cards({1, 2, 3, 4, 5, 6}), 1}}, "a dealt hand that does not fit the rules"},
      {GameEventMsg{DealEvent{cards({1, 1, 2, 3, 4, 5, 6}), 1}}, "a dealt hand that does not fit the rules"},
      {GameEventMsg{WidowOwnerEvent{1, cards({2, 22, 23})}}, "a widow card in the person's hand"},
      {GameEventMsg{WidowOwnerEvent{1, cards({22, 23})}}, "a widow that does not fit the rules"},
      {GameEventMsg{DiscardEvent{0, std::nullopt, 0}}, "the person's own put-back without its cards"},
      {GameEventMsg{DiscardEvent{1, cards({2, 10, 11}), 0}}, "another seat put back a card of the person's hand"},
      {play(cards({20})), "a play request for cards the person does not hold"},
      {play({}), "a play request without a legal card"},
      {DecisionRequestMsg{putBack}, "a put-back request for cards the person does not hold"},
  };
  auto places = [&] {
    std::vector<std::pair<int, int>> out;
    for (const CardComponent* c : game->table()->cards()) out.emplace_back(c->card.number(), c->seat);
    return out;
  };
  auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      LogCapture log;
      const auto before = places();
      deliver(c.message);
      ASSERT_TRUE(settle());
      EXPECT_TRUE(log.lines().contains(QString("NetworkMatchDriver: ProtocolException: ") + c.why))
          << log.lines().join('|').toStdString();
      EXPECT_EQ(places(), before);
      EXPECT_FALSE(driver->asking().has_value());
      EXPECT_FALSE(game->playQuestionPending());
    }
  };

  start();
  deliver(DealEvent{cards({1, 2, 3, 4, 5, 6, 7}), 0});
  deliver(TrickStartEvent{0, 0});
  deliver(CardPlayedEvent{0, card(1)});
  deliver(CardPlayedEvent{1, card(9)});
  deliver(CardPlayedEvent{2, card(15)});
  ASSERT_TRUE(settle());
  check(duringAFullTrick);
  EXPECT_EQ(countAt(place::kTrick), 3);
  deliver(TrickWonEvent{2, 0});
  ASSERT_TRUE(settle());
  check(betweenTricks);

  // The table still follows the server, and a request refused once is asked
  // when it comes again in a form the person can answer.
  deliver(TrickStartEvent{2, 1});
  deliver(CardPlayedEvent{2, card(16)});
  deliver(play(cards({2, 3})));
  ASSERT_TRUE(waitFor([&] { return game->playQuestionPending(); }));
  EXPECT_EQ(placeOf(16), place::kTrick);
  ASSERT_TRUE(game->tryPlay(card(3)));
  ASSERT_TRUE(waitFor([&] { return !peer.frames().isEmpty() && driver->idle(); }));
  EXPECT_EQ(peer.frames().last(), R"({"v":2,"type":"playAnswer","id":40,"card":3})");
}

}  // namespace
}  // namespace tolvan::testing
