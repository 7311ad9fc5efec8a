#include <gtest/gtest.h>

#include "ai/binary_ai.h"
#include "ai_test_support.h"

namespace tolvan {
namespace {

using testing::answerOf;
using testing::numbers;
using testing::playContext;

TEST(BinaryAi, AlwaysTakesTheWidow) {
  BinaryAi ai;
  CardList hand, widow;
  for (int n : {1, 2, 5, 6, 9, 10, 3}) hand.push_back(cardOf(n));
  for (int n : {7, 11, 13}) widow.push_back(cardOf(n));
  EXPECT_TRUE(answerOf(ai.takeWidow(WidowContext{0, hand, widow, {11, 0, 0}})));
}

struct PlayCase {
  const char* name;
  PlayContext context;
  int card;
  bool table;  // the classic table names a legal card here
};

TEST(BinaryAi, Dispatch) {
  const std::vector<PlayCase> cases = {
      // The classic table decides.
      {"one legal card named by s1158", playContext(0, 1, {7}), 7, true},
      {"soloist leading with fewer than three trumps below the top: s1158", playContext(0, 0, {20, 13, 4, 2, 3}),
       20, true},
      {"queen of clubs without the six plays highest", playContext(2, 0, {23, 16}, {5, 6}), 23, true},
      {"soloist with the six over a led queen of clubs", playContext(1, 1, {24, 16, 1}, {23}), 24, true},
      {"defender last against the soloist: s3f61", playContext(2, 1, {13, 15, 20}, {8, 16}), 20, true},
      {"defender last, partner wins: s4467", playContext(2, 1, {6, 7, 9}, {8, 5}), 7, true},
      {"defender last, trumps led: s3b43", playContext(2, 0, {14, 18, 2}, {16, 13}), 18, true},
      {"soloist second, void: s19fc", playContext(1, 1, {13, 23, 2}, {8}), 13, true},
      {"soloist second, two of the suit: s1cea", playContext(1, 1, {5, 8, 16}, {6}), 8, true},
      {"soloist second, trumps: s211b", playContext(1, 1, {16, 21, 23, 2}, {20}), 21, true},
      // Where the table loses marks the seat plays its own card. A soloist
      // holding three trumps draws the defenders' trumps from the top.
      {"soloist leads its highest trump", playContext(0, 0, {24, 20, 4, 8, 13}), 24, true},
      {"defender leads its lowest card", playContext(1, 0, {2, 5, 9, 16}), 2, true},
      {"defender second trumps the soloist's king low", playContext(1, 0, {13, 15, 16}, {2}), 13, true},
      {"defender second gives points to the partner's lead", playContext(1, 2, {5, 7, 8, 16}, {6}), 8, false},
      {"defender second wins the soloist's king cheaply", playContext(1, 0, {5, 7, 8, 16}, {6}), 7, false},
      {"soloist last overtrumps with the lowest that wins", playContext(2, 2, {17, 21}, {20, 16}), 21, true},
      {"soloist last, void in plain, trumps low", playContext(2, 2, {2, 9, 16}, {5, 1}), 16, true},
      {"soloist last, trump led, no trump: the cheapest card", playContext(2, 2, {4, 2, 12}, {16, 17}), 2, false},
      {"soloist last, plain led and trumped: the cheapest card", playContext(2, 2, {7, 5, 8}, {6, 16}), 5, false},
      // The table's gaps with one legal card.
      {"one legal card with one of the led suit", playContext(2, 0, {7, 20}, {5, 6}), 7, false},
      {"soloist last, one trump", playContext(2, 2, {13, 2}, {15, 8}), 13, false},
  };
  for (const auto& c : cases) {
    BinaryAi ai;
    EXPECT_EQ(ai.tableDecides(c.context), c.table) << c.name;
    EXPECT_EQ(answerOf(ai.play(c.context)).number(), c.card) << c.name;
  }
}

TEST(BinaryAi, SixOfClubsIsGoneForTheRestOfTheMatch) {
  BinaryAi ai;
  // Round 1: the soloist holds the six and a defender leads the queen of clubs.
  const PlayContext queenLed = playContext(1, 1, {24, 16, 1}, {23});
  EXPECT_EQ(answerOf(ai.play(queenLed)).number(), 24);
  EXPECT_TRUE(ai.sixGone());
  // A later round of the same match, the same spot: the rule no longer
  // applies and s211b (through s159d) plays the jack.
  EXPECT_EQ(answerOf(ai.play(queenLed)).number(), 16);
  EXPECT_TRUE(ai.sixGone());
}

TEST(BinaryAi, SixOfClubsIsSeenOnlyInTheCurrentTrick) {
  BinaryAi early;
  PlayContext later = playContext(0, 1, {7, 8});
  Trick old{0, GameRules{}, {}};
  old.add(0, cardOf(24));
  old.add(1, cardOf(5));
  old.add(2, cardOf(6));
  later.completedTricks.push_back(old);
  answerOf(early.play(later));
  EXPECT_FALSE(early.sixGone());

  BinaryAi seen;
  answerOf(seen.play(playContext(2, 0, {7, 16}, {5, 24})));
  EXPECT_TRUE(seen.sixGone());
}

// A trick of three cards for the past of a context.
Trick pastTrick(int leader, std::initializer_list<int> cards) {
  Trick t{leader, GameRules{}, {}};
  int seat = leader;
  for (int n : cards) {
    t.add(seat, cardOf(n));
    seat = (seat + 1) % 3;
  }
  return t;
}

TEST(BinaryAi, TrickFactsComeFromWhatTheSeatHasSeen) {
  const auto factsOf = [](const PlayContext& c) { return trickFacts(c, Belief::forContext(c, {})); };
  // Seat 1 defends against seat 0; seat 2 is the partner. Trump 16 was led.
  // Nothing seen yet: both may hold a higher trump, whatever their hands.
  const PlayContext fresh = playContext(1, 0, {4, 8, 9}, {16}, {1}, {2});
  EXPECT_EQ(factsOf(fresh), (strategies::TrickFacts{16, 0, true, true, true}));
  PlayContext blind = fresh;
  blind.hands.reset();
  EXPECT_EQ(factsOf(blind), factsOf(fresh)) << "an online request sees the same";
  // The partner threw a plain card on an earlier trump lead: it holds no trump.
  PlayContext partnerVoid = playContext(1, 0, {4, 8}, {16}, {13}, {14});
  partnerVoid.completedTricks.push_back(pastTrick(0, {20, 9, 5}));
  EXPECT_EQ(factsOf(partnerVoid), (strategies::TrickFacts{16, 0, true, false, true}));
  // The queen of clubs led and the six in the seat's own hand: no card above it is out.
  EXPECT_EQ(factsOf(playContext(1, 0, {24, 8, 9}, {23}, {13}, {14})),
            (strategies::TrickFacts{23, 0, true, false, false}));
  // The soloist reads neither flag.
  EXPECT_EQ(factsOf(playContext(0, 0, {4, 8, 9}, {16, 17}, {20}, {})),
            (strategies::TrickFacts{16, 17, false, false, false}));
  // Seat 2, defending last after a trump lead it cannot follow, its partner
  // winning: it gives its ace whatever the soloist really holds.
  BinaryAi ai;
  EXPECT_EQ(answerOf(ai.play(playContext(2, 0, {4, 8, 9}, {16, 17}, {1}))).number(), 4);
  EXPECT_EQ(answerOf(ai.play(playContext(2, 0, {4, 8, 9}, {16, 17}, {24}))).number(), 4);
}

// Plain cards other than aces go back, shortest suits first and the most
// points first within a suit; aces, and then trumps, only when nothing else is left.
TEST(BinaryAi, PutBackBanksPointsAndClearsShortSuits) {
  struct Case {
    const char* name;
    std::vector<int> dealt, widow, back;
    int widowSize;
  };
  const std::vector<Case> cases = {
      {"the short diamonds, then the heart ten", {15, 1, 14, 3, 13, 18, 21}, {5, 6, 7}, {3, 1, 7}, 3},
      {"a widow of plain cards goes back", {13, 14, 15, 16, 17, 18, 19}, {9, 1, 2}, {9, 2, 1}, 3},
      {"aces go back before trumps", {4, 8, 13, 16, 17, 18, 19}, {12, 20, 21}, {4, 8, 12}, 3},
      {"the cheapest trump fills up", {4, 2, 13, 14, 15, 16, 17}, {18, 19, 20}, {2, 4, 16}, 3},
      {"other sizes", {13, 14, 15, 16, 17, 18}, {9, 1, 2, 5}, {5, 9, 2, 1}, 4},
  };
  for (const auto& c : cases) {
    DiscardContext context;
    for (int n : c.dealt) context.dealtHand.push_back(cardOf(n));
    for (int n : c.widow) context.widow.push_back(cardOf(n));
    context.hand = context.dealtHand;
    for (Card w : context.widow) context.hand.push_back(w);
    context.rules.widowSize = c.widowSize;
    BinaryAi ai;
    EXPECT_EQ(numbers(answerOf(ai.discard(context))), c.back) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
