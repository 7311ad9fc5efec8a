/*
 * Checks the strategies that pick a card from a list of legal card numbers, and the number helpers
 * under them. The helpers are first compared with the rules on real cards, since the strategies
 * reason on numbers alone, and then tried on a small list. The table at the end runs the
 * strategies on hand-made tricks, with an empty answer where a strategy names no card. The lists
 * are in ascending order, so the first match is also the lowest card and the last match the
 * highest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ai/binary_strategies.h"
#include "rules/trick.h"

namespace tolvan::strategies {
namespace {

// The index into the table is the card number. Entries 0 and 25 lie just outside the deck and
// score nothing, as does a negative number, so 0 can stand for "no card" when the points of a
// trick are added up.
TEST(Strategies, CardPointsByNumber) {
  const std::vector<int> expected = {0, 0, 4, 10, 11, 0, 4, 10, 11, 0, 4, 10, 11,
                                     4, 10, 11, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0};
  for (int n = 0; n <= 25; ++n) EXPECT_EQ(cardPoints(n), expected[static_cast<std::size_t>(n)]) << n;
  EXPECT_EQ(cardPoints(-1), 0);
}

// The numbers are kept for speed; over every card they must say what the
// rules say of the cards.
TEST(Strategies, NumberEncodingAgreesWithTheRulesOverEveryCard) {
  for (int a = 1; a <= kDeckSize; ++a) {
    const Card ca = cardOf(a);
    ASSERT_EQ(cardPoints(a), ca.points()) << a;
    ASSERT_EQ(isTrumpNumber(a), isTrump(ca)) << a;
    ASSERT_EQ(isPlain(a), !isTrump(ca)) << a;
    for (int b = 1; b <= kDeckSize; ++b) {
      if (b == a) continue;
      const Card cb = cardOf(b);
      // The group of a number is a bit set over card numbers. All of 13 to 24 share one group, so
      // 16, a jack of diamonds, belongs with 24 and not with the diamonds 1 to 4.
      ASSERT_EQ(contains(groupNumbers(a), b), group(ca) == group(cb)) << a << "," << b;
      // The first argument counts as the led card: b takes over only if it beats a with a's group
      // led, so a plain card of another suit leaves a winning.
      ASSERT_EQ(winnerCard(a, b), beats(cb, ca, group(ca)) ? b : a) << a << "," << b;
      // The led card runs over the whole deck, including cards of a third group, because whether
      // one plain card beats another depends on what was led. That makes 24 * 23 * 24 = 13248
      // comparisons.
      for (int led = 1; led <= kDeckSize; ++led) {
        ASSERT_EQ(beatsCard(a, b, led), beats(ca, cb, group(cardOf(led)))) << a << " over " << b << " led " << led;
      }
    }
  }
}

TEST(Strategies, Searches) {
  const std::vector<int> list = {2, 5, 9, 16, 21};
  EXPECT_EQ(firstIn(list, kSixes), 5);
  EXPECT_EQ(lastIn(list, kSixes), 9);
  EXPECT_EQ(firstIn(list, kAces), std::nullopt);
  // The order of the sets counts before the order of the list: there is no ace, so the trumps are
  // tried next and give 16, although the six 5 stands earlier in the list.
  EXPECT_EQ(firstInEach(list, {kAces, kTrumps, kSixes}), 16);
  EXPECT_EQ(firstAbove(list, 9), 16);
  // The bound is strict and the optional set filters further: 16 is above 9 but is no low queen,
  // so the answer moves on to 21.
  EXPECT_EQ(firstAbove(list, 9, kLowQueens), 21);
  EXPECT_EQ(groupNumbers(7), range(5, 8));
  EXPECT_EQ(groupNumbers(20), kTrumps);
  EXPECT_EQ(groupNumbers(0), 0u);
}

// A led card of 0 means that nothing has been played, and a second card of 0 that at most one card
// lies on the table. The two last flags say whether the partner or the soloist may still hold a
// higher trump.
TrickFacts facts(int led, int second = 0, bool soloistWinning = false, bool partnerHolds = false,
                 bool soloistHolds = false) {
  return TrickFacts{led, second, soloistWinning, partnerHolds, soloistHolds};
}

// Strategies differ in their parameters; a row binds all but the list, so that one loop can run
// them all.
struct Case {
  std::string name;
  std::function<Answer(Numbers)> strategy;
  std::vector<int> list;
  Answer expected;
};

TEST(Strategies, Examples) {
  // The function pointer and the facts are captured by value, because the returned closure is
  // stored in the table and called after this helper has returned.
  const auto with = [](Answer (*s)(Numbers, const TrickFacts&), TrickFacts f) {
    return [s, f](Numbers list) { return s(list, f); };
  };
  const auto pair = [](Answer (*s)(Numbers, int, int), int a, int b) {
    return [s, a, b](Numbers list) { return s(list, a, b); };
  };
  const auto none = std::nullopt;
  // Neighbouring rows often differ in one input to show what decides. For s48f4 a trick of 8 and 5
  // is worth 11 points and is taken with trump 16, while 6 and 5 bring only 4 points and get the
  // six 9. For s4fdb the last argument selects the card to beat: with 13 led, 15 second and
  // selector 2, card 14 is passed over and 16 played. For s3350 the list 4, 8, 9 gives the ace 8
  // while the soloist wins without a higher trump, but the worthless 9 once the partner cannot
  // help and the soloist may hold more.
  const std::vector<Case> cases = {
      {"s1158 lone ace of diamonds", with(s1158, facts(0)), {4, 7, 8, 13, 20, 22}, 4},
      {"s1158 heart ace when diamonds have company", with(s1158, facts(0)), {2, 3, 4, 8, 13}, 8},
      {"s1158 first jack", with(s1158, facts(0)), {6, 16, 21, 22}, 16},
      {"s1158 first six", with(s1158, facts(0)), {1, 2, 3, 4, 5}, 1},
      {"s1158 highest low queen", with(s1158, facts(0)), {10, 20, 21}, 21},
      {"s1158 lowest", with(s1158, facts(0)), {13, 23}, 13},
      {"s1158 empty", with(s1158, facts(0)), {}, none},
      {"s159d plain led: cheapest", with(s159d, facts(5)), {6, 7, 9}, 9},
      {"s159d nothing led", with(s159d, facts(0)), {6, 7, 9}, none},
      {"s159d trump led: club trio from the top", with(s159d, facts(16)), {13, 15, 22}, 15},
      {"s159d trump led: jack first", with(s159d, facts(16)), {13, 17, 22}, 17},
      {"s159d trump led: high queen", with(s159d, facts(16)), {22, 23}, 22},
      {"s19fc points led: trump", with(s19fc, facts(8)), {13, 23}, 13},
      {"s19fc points led: not the queen of clubs", with(s19fc, facts(8)), {23, 24}, 24},
      {"s19fc points led: king without trumps", with(s19fc, facts(8)), {2, 10}, 2},
      {"s19fc points led: only the queen of clubs", with(s19fc, facts(8)), {23}, none},
      {"s19fc six led: a six", with(s19fc, facts(5)), {2, 9, 16}, 9},
      {"s19fc six led: jack", with(s19fc, facts(5)), {3, 16}, 16},
      {"s1cea ace", with(s1cea, facts(6)), {5, 7, 8}, 8},
      {"s1cea lowest of the suit", with(s1cea, facts(6)), {5, 7}, 5},
      {"s1cea trump led", with(s1cea, facts(16)), {17, 18}, none},
      {"s211b lowest higher jack or queen", with(s211b, facts(20)), {16, 21, 23}, 21},
      {"s211b nothing higher: s159d", with(s211b, facts(22)), {16, 23}, 16},
      {"s268e soloist wins: highest jack", with(s268e, facts(2, 0, true)), {13, 16, 18}, 18},
      {"s268e soloist wins: club trio", with(s268e, facts(2, 0, true)), {13, 15}, 13},
      {"s268e soloist wins: ace lowest, s159d", with(s268e, facts(2, 0, true)), {4, 8}, 4},
      {"s268e soloist wins: ten", with(s268e, facts(2, 0, true)), {3, 6, 11}, 3},
      {"s268e soloist wins: sixes give nothing", with(s268e, facts(2, 0, true)), {1, 5}, none},
      {"s268e partner leads: highest trio", with(s268e, facts(2)), {13, 15, 16}, 15},
      {"s268e partner leads: jack", with(s268e, facts(2)), {16, 24}, 16},
      {"s268e partner leads: lowest", with(s268e, facts(2)), {2, 3}, 2},
      {"s2c69 queen of clubs led: trio", with(s2c69, facts(23, 0, true)), {13, 15, 16}, 15},
      {"s2c69 soloist wins: jack", with(s2c69, facts(20, 0, true)), {13, 15, 16}, 16},
      {"s2c69 soloist wins: any trump", with(s2c69, facts(20, 0, true)), {13, 15}, 13},
      {"s2c69 partner holds: trio", with(s2c69, facts(16, 0, false, true)), {14, 21}, 14},
      {"s2c69 partner holds: higher", with(s2c69, facts(16, 0, false, true)), {17, 23}, 17},
      {"s2c69 partner holds: the rest", with(s2c69, facts(16, 0, false, true)), {23}, 23},
      {"s2c69 alone: first higher", with(s2c69, facts(17)), {16, 18}, 18},
      {"s2c69 alone: jack or queen", with(s2c69, facts(22)), {13, 16}, 16},
      {"s3350 soloist holds more: give nothing", with(s3350, facts(16, 0, true, false, true)), {4, 8, 9}, 9},
      {"s3350 soloist holds nothing: highest ace", with(s3350, facts(16, 0, true)), {4, 8, 9}, 8},
      {"s3350 partner holds more: give points", with(s3350, facts(16, 0, false, true)), {4, 8, 9}, 8},
      {"s3350 partner alone: give nothing", with(s3350, facts(16)), {4, 8, 9}, 9},
      {"s3350 phaseA ten before king", with(s3350, facts(16, 0, true)), {2, 3, 5}, 3},
      {"s3350 empty", with(s3350, facts(16)), {}, none},
      {"s48f4 trio first", with(s48f4, facts(5, 1)), {2, 9, 13}, 13},
      {"s48f4 nothing to win: six", with(s48f4, facts(5, 1)), {2, 9, 16}, 9},
      {"s48f4 rich trick: low trump", with(s48f4, facts(8, 5)), {2, 16, 23}, 16},
      {"s48f4 rich trick: any trump", with(s48f4, facts(8, 5)), {2, 23}, 23},
      {"s48f4 small trick: six", with(s48f4, facts(6, 5)), {2, 9, 23}, 9},
      {"s48f4 small trick: king before high trump", with(s48f4, facts(6, 5)), {2, 23}, 2},
      {"s48f4 trumped: first above", with(s48f4, facts(5, 16)), {13, 17, 20}, 17},
      {"s48f4 trumped: king", with(s48f4, facts(5, 16)), {2, 13}, 2},
      {"s48f4 trumped, no points: six", with(s48f4, facts(1, 24)), {9, 13}, 9},
      {"s4fdb rich: above the led trump", [](Numbers l) { return s4fdb(l, facts(18, 8), 1); }, {16, 20}, 20},
      {"s4fdb rich, selector 2: above the second", [](Numbers l) { return s4fdb(l, facts(13, 15), 2); }, {14, 16},
       16},
      {"s4fdb poor: jack", [](Numbers l) { return s4fdb(l, facts(16, 1), 1); }, {13, 17, 22}, 17},
      {"s4fdb poor: queen or six", [](Numbers l) { return s4fdb(l, facts(16, 1), 1); }, {13, 22}, 22},
      {"s4fdb poor: any trump", [](Numbers l) { return s4fdb(l, facts(16, 1), 1); }, {13}, 13},
      {"s52cc higher second decides", with(s52cc, facts(13, 15)), {14, 16}, 16},
      {"s52cc higher led decides", with(s52cc, facts(15, 14)), {16, 20}, 16},
      {"s52cc poor trick: jack", with(s52cc, facts(20, 16)), {17, 21}, 17},
      {"s2248 beat the heart", pair(s2248, 6, 5), {7, 8}, 7},
      {"s2248 trumped: lowest", pair(s2248, 6, 16), {7, 8}, 7},
      {"s2248 empty", pair(s2248, 6, 5), {}, none},
      {"s3b43 above both", pair(s3b43, 16, 18), {13, 17, 19}, 19},
      {"s3b43 jack or queen", pair(s3b43, 16, 18), {13, 17}, 17},
      {"s3b43 lowest", pair(s3b43, 16, 18), {13, 14}, 13},
      {"s3f61 highest trio above both", pair(s3f61, 13, 14), {15, 20}, 15},
      {"s3f61 rich: first above both", pair(s3f61, 8, 12), {16, 20}, 16},
      {"s3f61 poor: lowest", pair(s3f61, 5, 9), {16, 20}, 16},
      {"s3f61 poor: king before ten", pair(s3f61, 5, 9), {3, 10}, 10},
      {"s4467 trump wins: the ace", pair(s4467, 1, 16), {2, 3, 4}, 4},
      {"s4467 all beat the six: the ace", pair(s4467, 1, 1), {2, 3, 4}, 4},
      {"s4467 keep below the winner", pair(s4467, 5, 7), {6, 8}, 6},
      {"s4467 equal points: the first", pair(s4467, 16, 23), {17, 18}, 17},
  };
  // A failing row does not stop the loop, so one run reports all the rows that a changed strategy
  // breaks, by name.
  for (const Case& c : cases) EXPECT_EQ(c.strategy(c.list), c.expected) << c.name;
}

}  // namespace
}  // namespace tolvan::strategies
