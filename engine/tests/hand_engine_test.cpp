#include <gtest/gtest.h>

#include <algorithm>

#include "async/manual_executor.h"
#include "rules/deck.h"
#include "rules/hand_engine.h"
#include "rules/widow.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;
using testing::FirstLegalSeat;
using testing::RecordingObserver;

// Jack of clubs, six of clubs and ace of diamonds lie in the widow; seat 2 holds
// the jack of spades, seat 1 the ten of diamonds.
Deal fixedDeal() {
  Deal d;
  d.hands[0] = cards({1, 2, 5, 6, 9, 10, 13});
  d.hands[1] = cards({3, 7, 11, 14, 16, 17, 20});
  d.hands[2] = cards({8, 12, 15, 18, 21, 22, 23});
  d.widow = cards({19, 24, 4});
  return d;
}

struct Table {
  ManualExecutor ex;
  FirstLegalSeat seats[3];
  RecordingObserver observer;

  HandOutcome play(Deal deal, DecisionList replay = {}, DecisionList* recorded = nullptr) {
    HandEngine engine({&seats[0], &seats[1], &seats[2]}, std::move(deal), {0, 0, 0}, observer, std::move(replay), 0,
                      GameRules{});
    HandOutcome outcome = runToEnd(ex, engine.run());
    if (recorded) *recorded = engine.decisions();
    return outcome;
  }
};

TEST(HandEngine, WidowOwnerSkipsAJackInTheWidow) {
  const Deal d = fixedDeal();
  EXPECT_EQ(Widow::owner(d.hands, d.widow), 2);
  // With the jack of clubs in a hand, its holder owns the widow.
  Deal swapped = d;
  std::swap(swapped.hands[0][0], swapped.widow[0]);
  EXPECT_EQ(Widow::owner(swapped.hands, swapped.widow), 0);
}

TEST(HandEngine, DecidingJackIsTheOwnersHighestJack) {
  // Every deal of a fixed series: the deciding jack lies in the owner's hand,
  // and no higher jack lies in any hand.
  const Suit order[] = {Suit::clubs, Suit::spades, Suit::hearts, Suit::diamonds};
  PascalRandom random(7);
  for (int i = 0; i < 200; ++i) {
    const Deal d = Deal::next(random);
    const int owner = Widow::owner(d.hands, d.widow);
    const std::optional<Card> jack = Widow::decidingJack(d.hands[owner]);
    ASSERT_TRUE(jack.has_value());
    for (Suit suit : order) {
      if (suit == jack->suit) break;
      const Card higher{suit, Rank::jack};
      EXPECT_NE(std::find(d.widow.begin(), d.widow.end(), higher), d.widow.end()) << "a higher jack is in play";
    }
  }
  EXPECT_EQ(Widow::decidingJack({Card{Suit::hearts, Rank::six}}), std::nullopt);
}

TEST(HandEngine, RefusedWidowCountsToTheOwnerAndNobodyPutsBack) {
  Table t;
  t.seats[2].take = false;
  const HandOutcome out = t.play(fixedDeal());
  EXPECT_EQ(out.soloist, 2);
  EXPECT_FALSE(out.take);
  EXPECT_EQ(out.soloistPoints + out.pairPoints, 120);
  EXPECT_EQ(t.observer.trickPoints, 120 - 13) << "the widow's 13 points are not in the tricks";
  EXPECT_EQ(std::count_if(t.observer.calls.begin(), t.observer.calls.end(),
                          [](const std::string& c) { return c.starts_with("discard"); }),
            0);
  // The ace of diamonds stayed in the widow: the ten's holder leads.
  EXPECT_EQ(t.observer.calls[4], "trick 0 led by 1");
  EXPECT_EQ(out.defenders, (std::array<int, 2>{0, 1}));
}

TEST(HandEngine, TakenWidowPutBackCountsAndEveryoneEndsEmpty) {
  Table t;
  DecisionList decisions;
  const HandOutcome out = t.play(fixedDeal(), {}, &decisions);
  EXPECT_TRUE(out.take);
  // Put back: the ace of hearts, ace of spades and ace of clubs, 33 points.
  EXPECT_EQ(std::get<DiscardDecision>(decisions[1]).cards, cards({8, 12, 15}));
  EXPECT_EQ(out.soloistPoints + out.pairPoints, 120);
  EXPECT_EQ(t.observer.trickPoints, 120 - 33);
  EXPECT_EQ(t.observer.calls[0], "deal");
  EXPECT_EQ(t.observer.calls[1], "owner 2");
  EXPECT_EQ(t.observer.calls[2], "widow 2 take");
  EXPECT_EQ(t.observer.calls[3], "discard 2 3");
  EXPECT_EQ(t.observer.calls[4], "roles 2");
  // The soloist now holds the ace of diamonds and leads.
  EXPECT_EQ(t.observer.calls[5], "trick 0 led by 2");
  EXPECT_EQ(t.observer.played.size(), 21u);
  EXPECT_EQ(t.observer.calls.back(), "finished");
  EXPECT_EQ(decisions.size(), 23u);
  const PlayContext& last = t.seats[0].lastContext;
  ASSERT_TRUE(last.hands);
  EXPECT_EQ(last.completedTricks.size(), 6u);
  EXPECT_EQ(last.hand.size(), 1u);
}

TEST(HandEngine, ReplayTakesQueuedDecisionsThenAsks) {
  Table plain;
  DecisionList full;
  plain.play(fixedDeal(), {}, &full);

  Table t;
  const DecisionList replay(full.begin(), full.begin() + 4);
  DecisionList recorded;
  t.play(fixedDeal(), replay, &recorded);
  EXPECT_EQ(t.seats[2].asked, plain.seats[2].asked - 3) << "widow, put-back and the first lead came from the queue";
  EXPECT_EQ(t.seats[0].asked, plain.seats[0].asked - 1);
  EXPECT_EQ(t.seats[1].asked, plain.seats[1].asked);
  EXPECT_EQ(recorded, full);
}

TEST(HandEngine, ReplayStartingWithAPlayIsDroppedAtTheWidowQuestion) {
  Table t;
  DecisionList recorded;
  t.play(fixedDeal(), {PlayDecision{cardOf(18)}, TakeWidowDecision{false}}, &recorded);
  EXPECT_EQ(t.seats[2].asked, 1 + 1 + 7);
  EXPECT_EQ(recorded.size(), 23u);
  EXPECT_EQ(recorded[0], Decision(TakeWidowDecision{true}));
}

TEST(HandEngine, ReplayedDecisionsThatDoNotFitTheRoundAreAskedAgain) {
  Table t;
  DecisionList recorded;
  // A damaged save: two put-back cards the soloist does not hold.
  t.play(fixedDeal(), {TakeWidowDecision{true}, DiscardDecision{cards({1, 2, 3})}}, &recorded);
  EXPECT_EQ(std::get<DiscardDecision>(recorded[1]).cards, cards({8, 12, 15}));
  Table u;
  // A replayed card that is not legal: the seat is asked.
  u.play(fixedDeal(), {TakeWidowDecision{true}, DiscardDecision{cards({8, 12, 15})}, PlayDecision{cardOf(1)}},
         &recorded);
  EXPECT_EQ(std::get<PlayDecision>(recorded[2]).card, cardOf(18));
}

TEST(HandEngine, SeatFailureEndsTheRound) {
  struct Failing : FirstLegalSeat {
    Task<Card> play(PlayContext) override {
      co_await std::suspend_never{};
      throw std::runtime_error("put down");
    }
  };
  ManualExecutor ex;
  FirstLegalSeat a, b;
  Failing f;
  RecordingObserver observer;
  HandEngine engine({&a, &b, &f}, fixedDeal(), {0, 0, 0}, observer, {}, 0, GameRules{});
  EXPECT_THROW(runToEnd(ex, engine.run()), std::runtime_error);
  EXPECT_NE(observer.calls.back(), "finished");
}

}  // namespace
}  // namespace tolvan
