/*
 * Pins the answers of the rule-based player at skill 0 and 1 for three decisions: taking the
 * widow, putting three cards back and playing a card. Each row builds a context from card numbers,
 * asks the seat and compares the answer. In these rows the skills agree on the first two decisions
 * and part only in card play, where skill 0 gives its lowest card unless its partner is winning
 * the trick.
 */
#include <gtest/gtest.h>

#include "ai/heuristic_ai.h"
#include "ai_test_support.h"

namespace tolvan {
namespace {

using testing::answerOf;
using testing::numbers;
using testing::playContext;

struct WidowCase {
  const char* name;
  std::vector<int> hand;
  std::vector<int> widow;
  int strength;
  bool take;
};

TEST(HeuristicAi, WidowDecision) {
  // Five trumps take at strength 53, while with four the line runs between 59 and 60. The last two
  // hands differ in one card, 17 for 16, and that single point turns the answer.
  const std::vector<WidowCase> cases = {
      {"two trumps, strength 64", {24, 23, 12, 8, 4, 3, 7}, {11, 2, 5}, 64, true},
      {"five weak trumps take anyway", {13, 14, 15, 16, 17, 1, 5}, {9, 2, 6}, 53, true},
      {"four trumps, strength 59", {13, 14, 15, 16, 4, 8, 12}, {3, 1, 5}, 59, false},
      {"four trumps, strength exactly 60", {13, 14, 15, 17, 4, 8, 12}, {3, 1, 5}, 60, true},
  };
  for (const auto& c : cases) {
    CardList hand;
    for (int n : c.hand) hand.push_back(cardOf(n));
    CardList widow;
    for (int n : c.widow) widow.push_back(cardOf(n));
    // The strength covers all ten cards, hand and widow together, although takeWidow receives the
    // two apart.
    CardList all = hand;
    for (Card w : widow) all.push_back(w);
    EXPECT_EQ(HeuristicAi::handStrength(all), c.strength) << c.name;
    for (int skill : {0, 1}) {
      HeuristicAi ai(skill);
      EXPECT_EQ(answerOf(ai.takeWidow(WidowContext{1, hand, widow, {0, 0, 0}})), c.take) << c.name;
    }
  }
}

TEST(HeuristicAi, DiscardPutsBackCheapestPlainCardsFirst) {
  struct Case {
    const char* name;
    std::vector<int> hand;
    std::vector<int> back;
  };
  // Plain cards go before trumps, then fewer points, then the lower number, and the answer is
  // compared in that order. In the first row the sixes 1 and 5 count 0, so they precede the king 2
  // with its 4 points. In the last row 24 counts 0 and leads despite its high number, followed by
  // 16 and 17, the lowest of four jacks at 2 each.
  const std::vector<Case> cases = {
      {"two sixes before the king", {13, 2, 16, 5, 17, 18, 1, 19, 20, 24}, {1, 5, 2}},
      {"two plain cards and the cheapest trump", {3, 13, 14, 15, 16, 12, 17, 20, 21, 24}, {3, 12, 24}},
      {"only trumps: the six of clubs is worth nothing", {16, 17, 18, 19, 20, 21, 22, 23, 24, 15}, {24, 16, 17}},
  };
  for (const auto& c : cases) {
    DiscardContext context;
    for (int n : c.hand) context.hand.push_back(cardOf(n));
    for (int skill : {0, 1}) {
      HeuristicAi ai(skill);
      EXPECT_EQ(numbers(answerOf(ai.discard(context))), c.back) << c.name;
    }
  }
}

struct PlayCase {
  const char* name;
  PlayContext context;
  int skill0;
  int skill1;
};

TEST(HeuristicAi, CardPlay) {
  // Lowest means by number, not by points. Against 16 only 22 wins: at skill 1 the soloist spends
  // it, but a defender holds it back because the trick is worth 2. A defender's limit lies between
  // 3 and 4 points, so 20 is let go and 10 is beaten with 11.
  const std::vector<PlayCase> cases = {
      {"one legal card", playContext(1, 0, {5, 24}, {6}), 5, 5},
      {"partner winning: most points", playContext(0, 2, {7, 8}, {6, 5}), 8, 8},
      {"partner winning, nothing pointed: lowest", playContext(0, 2, {9, 5}, {20, 16}),
       5, 5},
      {"defender against a cheap trick keeps its trump", playContext(1, 0, {13, 22}, {16}),
       13, 13},
      {"soloist beats with the lowest beater", playContext(1, 1, {13, 22}, {16}), 13, 22},
      {"defender beats a trick worth 4", playContext(1, 0, {9, 11}, {10}), 9, 11},
      {"defender lets a trick worth 3 go", playContext(1, 0, {13, 21}, {20}), 13, 13},
      {"soloist leads", playContext(0, 0, {8, 3, 21, 16}), 3, 21},
      {"defender leads its lowest", playContext(0, 1, {8, 3, 21, 16}), 3, 3},
      {"soloist without trumps leads its lowest", playContext(0, 0, {8, 3, 12}), 3, 3},
      {"another suit never beats", playContext(1, 1, {12, 1}, {5}), 1, 1},
      {"a plain card never beats a trump", playContext(2, 2, {8, 6}, {5, 16}), 6, 6},
  };
  for (const auto& c : cases) {
    // The temporary seat lives until the end of the full expression, so answerOf has to finish the
    // play within it.
    EXPECT_EQ(answerOf(HeuristicAi(0).play(c.context)).number(), c.skill0) << c.name;
    EXPECT_EQ(answerOf(HeuristicAi(1).play(c.context)).number(), c.skill1) << c.name;
  }
}

}  // namespace
}  // namespace tolvan
