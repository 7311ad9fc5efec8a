#include <gtest/gtest.h>

#include "ai/binary_ai.h"
#include "ai_test_support.h"

namespace tolvan {
namespace {

using testing::answerOf;
using testing::numbers;
using testing::playContext;

std::uint32_t stepped(std::uint32_t state) { return state * 134775813u + 1u; }

TEST(BinaryAi, AlwaysTakesTheWidow) {
  PascalRandom random(5);
  BinaryAi ai(random);
  CardList hand, widow;
  for (int n : {1, 2, 5, 6, 9, 10, 3}) hand.push_back(cardOf(n));
  for (int n : {7, 11, 13}) widow.push_back(cardOf(n));
  EXPECT_TRUE(answerOf(ai.takeWidow(WidowContext{0, hand, widow, {11, 0, 0}})));
  EXPECT_EQ(random.state, 5u);
}

struct PlayCase {
  const char* name;
  PlayContext context;
  int card;
  bool draws;  // the answer came from the random fallback
};

TEST(BinaryAi, Dispatch) {
  const std::vector<PlayCase> cases = {
      {"one legal card named by s1158: no draw", playContext(0, 1, {7}), 7, false},
      {"leading plays s1158", playContext(0, 0, {2, 3, 4, 8, 13}), 8, false},
      {"leading falls back to the lowest, not a draw", playContext(0, 1, {23, 24}), 23, false},
      {"one legal card with one of the led suit: drawn", playContext(2, 0, {7, 20}, {5, 6}), 7, true},
      {"queen of clubs without the six plays highest", playContext(2, 0, {23, 16}, {5, 6}), 23, false},
      {"soloist with the six over a led queen of clubs", playContext(1, 1, {24, 16, 1}, {23}), 24, false},
      {"defender last against the soloist: s3f61", playContext(2, 1, {13, 15, 20}, {8, 16}), 20, false},
      {"defender last, partner wins: s4467", playContext(2, 1, {6, 7, 9}, {8, 5}), 7, false},
      {"defender last, trumps led: s3b43", playContext(2, 0, {14, 18, 2}, {16, 13}), 18, false},
      {"soloist second, void: s19fc", playContext(1, 1, {13, 23, 2}, {8}), 13, false},
      {"soloist second, two of the suit: s1cea", playContext(1, 1, {5, 8, 16}, {6}), 8, false},
      {"soloist second, trumps: s211b", playContext(1, 1, {16, 21, 23, 2}, {20}), 21, false},
      {"defender second, void: s268e", playContext(1, 0, {13, 15, 16}, {2}), 16, false},
      {"defender second, no trump: s3350", playContext(1, 0, {4, 8, 9}, {16}, {}, {17}), 9, false},
      {"soloist last, void in plain: s48f4", playContext(2, 2, {2, 9, 16}, {5, 1}), 16, false},
      {"soloist last, poor trump trick: s52cc", playContext(2, 2, {17, 21}, {20, 16}), 17, false},
      // s159d looks only for trumps after a trump lead, so a seat without one draws.
      {"soloist last, trump led, no trump: s159d gives none", playContext(2, 2, {2, 6}, {16, 17}), 2, true},
      {"soloist last, trump led, plain second: s4fdb", playContext(2, 2, {13, 17, 20}, {15, 8}), 17, false},
      {"soloist last, one trump: drawn", playContext(2, 2, {13, 2}, {15, 8}), 13, true},
  };
  for (const auto& c : cases) {
    PascalRandom random(99);
    BinaryAi ai(random);
    EXPECT_EQ(answerOf(ai.play(c.context)).number(), c.card) << c.name;
    EXPECT_EQ(random.state != 99u, c.draws) << c.name << ": draws";
  }
}

TEST(BinaryAi, FallbackDrawsAmongTheLegalCardsInAscendingOrder) {
  // Soloist second to a plain lead with one card of that suit and no trumps:
  // no rule applies, so the card is drawn from the legal cards.
  const PlayContext context = playContext(1, 1, {12, 2, 3}, {9});
  ASSERT_EQ(context.legal.size(), 1u);
  // Soloist last, plain led, trump second, two of the suit: no rule either.
  const PlayContext wide = playContext(2, 2, {7, 5, 8}, {6, 16});
  ASSERT_EQ(wide.legal.size(), 3u);
  for (std::uint32_t seed : {0u, 1u, 7u, 123456u}) {
    PascalRandom random(seed);
    BinaryAi ai(random);
    PascalRandom expected(seed);
    const std::vector<int> ascending = {5, 7, 8};
    const int drawn = ascending[static_cast<std::size_t>(expected.next(3))];
    EXPECT_EQ(answerOf(ai.play(wide)).number(), drawn);
    EXPECT_EQ(random.state, expected.state);
    EXPECT_EQ(answerOf(ai.play(context)).number(), 12);
    EXPECT_EQ(random.state, stepped(expected.state));
  }
}

TEST(BinaryAi, FallbackKeepsTheQueenOfClubsBackWhileTheSixIsOut) {
  // Soloist last to a heart lead trumped by the six of clubs, void, free to
  // discard: s48f4 finds nothing, so the fallback draws; the queen of clubs is
  // held back while the six counts as out.
  const GameRules free = GameRules{}.copyWith(false, false);
  const PlayContext trumped = playContext(2, 2, {3, 23}, {5, 24}, {}, {}, true, free);
  ASSERT_EQ(trumped.legal.size(), 2u);
  int queens = 0;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    PascalRandom random(seed);
    BinaryAi ai(random);
    EXPECT_EQ(answerOf(ai.play(trumped)).number(), 3) << seed;
    EXPECT_EQ(random.state, stepped(seed)) << "one draw among one candidate";
    // The six was in the trick: from now on the queen is a candidate.
    ASSERT_TRUE(ai.sixGone());
    if (answerOf(ai.play(trumped)).number() == 23) ++queens;
  }
  EXPECT_GT(queens, 0);
  // The only legal card is never held back.
  const PlayContext forced = playContext(2, 2, {3, 23}, {5, 24});
  PascalRandom random(3);
  BinaryAi ai(random);
  EXPECT_EQ(answerOf(ai.play(forced)).number(), 23);
}

TEST(BinaryAi, SixOfClubsIsGoneForTheRestOfTheMatch) {
  PascalRandom random(11);
  BinaryAi ai(random);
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
  PascalRandom random(11);
  BinaryAi early(random);
  PlayContext later = playContext(0, 1, {7, 8});
  Trick old{0, GameRules{}, {}};
  old.add(0, cardOf(24));
  old.add(1, cardOf(5));
  old.add(2, cardOf(6));
  later.completedTricks.push_back(old);
  answerOf(early.play(later));
  EXPECT_FALSE(early.sixGone());

  BinaryAi seen(random);
  answerOf(seen.play(playContext(2, 0, {7, 16}, {5, 24})));
  EXPECT_TRUE(seen.sixGone());
}

TEST(BinaryAi, TrickFactsReadTheOtherHandsOnlyForADefender) {
  // Seat 1 defends against seat 0; seat 2 is the partner. Trump 16 was led.
  const PlayContext withHands = playContext(1, 0, {4, 8, 9}, {16}, {17}, {13});
  const auto f = trickFacts(withHands);
  EXPECT_EQ(f, (strategies::TrickFacts{16, 0, true, true, false}));
  const auto blind = trickFacts(playContext(1, 0, {4, 8, 9}, {16}, {17}, {13}, false));
  EXPECT_EQ(blind, (strategies::TrickFacts{16, 0, true, false, false}));
  const auto soloist = trickFacts(playContext(0, 0, {4, 8, 9}, {16, 17}, {20}, {}));
  EXPECT_EQ(soloist, (strategies::TrickFacts{16, 17, false, false, false}));
  // Seat 2 defends against seat 0 after its partner, seat 1, led a trump.
  // Knowing the partner holds a higher trump it gives its ace; without hands
  // it gives nothing away.
  PascalRandom random(1);
  BinaryAi ai(random);
  EXPECT_EQ(answerOf(ai.play(playContext(2, 0, {4, 8, 9}, {16}, {13}, {24}))).number(), 8);
  EXPECT_EQ(answerOf(ai.play(playContext(2, 0, {4, 8, 9}, {16}, {13}, {24}, false))).number(), 9);
}

TEST(BinaryAi, DiscardMapsTheChoiceToTheHand) {
  struct Case {
    const char* name;
    std::vector<int> dealt, widow, back;
    int widowSize;
  };
  const std::vector<Case> cases = {
      {"two plain and the club trio", {15, 1, 14, 3, 13, 18, 21}, {5, 6, 7}, {15, 1, 3}, 3},
      {"kept widow goes back", {13, 14, 15, 16, 17, 18, 19}, {9, 1, 2}, {9, 1, 2}, 3},
      {"other sizes use the cheapest cards", {13, 14, 15, 16, 17, 18}, {9, 1, 2, 5}, {1, 5, 9, 2}, 4},
  };
  for (const auto& c : cases) {
    DiscardContext context;
    for (int n : c.dealt) context.dealtHand.push_back(cardOf(n));
    for (int n : c.widow) context.widow.push_back(cardOf(n));
    context.hand = context.dealtHand;
    for (Card w : context.widow) context.hand.push_back(w);
    context.rules.widowSize = c.widowSize;
    PascalRandom random(1);
    BinaryAi ai(random);
    EXPECT_EQ(numbers(answerOf(ai.discard(context))), c.back) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
