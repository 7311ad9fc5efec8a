/*
 * Checks which three cards go back, given the seven dealt cards and the widow. In these rows the
 * answer is either the whole widow or three cards of the dealt hand, never a mix. The rows are
 * grouped by the number of plain cards dealt, and then by how these spread over the suits and how
 * many aces are among them.
 */
#include <gtest/gtest.h>

#include "ai/binary_strategies.h"

namespace tolvan::strategies {
namespace {

// The expected cards are in ascending order whatever the order of the input: a widow given as 3,
// 1, 2 comes back as 1, 2, 3.
struct Case {
  const char* name;
  std::vector<int> hand;  // dealt, any order
  std::vector<int> widow;
  std::array<int, 3> back;
};

TEST(DiscardChoice, Hands) {
  // Pairs of rows show where a choice tips. With diamonds 1, 2, 3 and heart 5, the six of diamonds
  // is worth no more than the heart, so 2, 3 and 5 go; with 2, 3, 4 and 5 the three diamonds go
  // together for 25 points. Diamonds 3 and 4 with the aces 8 and 12 keep the widow, but with 10 in
  // place of 12 the cards 3, 4 and the jack 16 go.
  const std::vector<Case> cases = {
      // Plain counts that keep the widow.
      {"no plain card", {13, 14, 15, 16, 17, 18, 19}, {1, 2, 3}, {1, 2, 3}},
      {"one plain card", {4, 14, 15, 16, 17, 18, 19}, {3, 1, 2}, {1, 2, 3}},
      {"seven plain cards", {1, 2, 3, 4, 5, 6, 7}, {20, 13, 24}, {13, 20, 24}},
      // Two plain cards.
      {"two plain and the club trio", {15, 1, 14, 3, 13, 18, 21}, {5, 6, 7}, {1, 3, 15}},
      {"king of clubs alone goes", {1, 5, 13, 16, 17, 18, 19}, {2, 6, 7}, {1, 5, 13}},
      {"a jack at position 2 goes", {2, 6, 16, 17, 18, 19, 20}, {1, 5, 9}, {2, 6, 16}},
      {"two plain aces keep", {4, 8, 16, 17, 18, 19, 20}, {1, 5, 9}, {1, 5, 9}},
      // Three plain cards.
      {"three plain cards go", {3, 9, 12, 16, 17, 18, 24}, {1, 5, 6}, {3, 9, 12}},
      {"three plain aces keep", {4, 8, 12, 16, 17, 18, 24}, {1, 5, 6}, {1, 5, 6}},
      // Four plain cards.
      {"four diamonds", {1, 2, 3, 4, 13, 17, 22}, {5, 6, 7}, {2, 3, 4}},
      {"three diamonds with the heart ace", {1, 2, 3, 8, 16, 17, 22}, {5, 6, 7}, {1, 2, 3}},
      {"three diamonds, six no richer than the heart", {1, 2, 3, 5, 16, 17, 22}, {6, 7, 8}, {2, 3, 5}},
      {"three diamonds, ten richer than the heart", {3, 2, 4, 5, 16, 17, 22}, {6, 7, 8}, {2, 3, 4}},
      {"three hearts and a diamond", {2, 5, 6, 7, 16, 17, 22}, {9, 10, 11}, {2, 6, 7}},
      {"three spades, no other ace", {1, 9, 10, 11, 16, 17, 22}, {5, 6, 7}, {1, 10, 11}},
      {"two and two, 11 each", {1, 4, 5, 8, 16, 17, 20}, {9, 10, 11}, {1, 4, 5}},
      {"two and two, equal", {1, 2, 5, 6, 16, 17, 20}, {9, 10, 11}, {1, 2, 6}},
      {"two, one, one without aces", {1, 2, 7, 10, 16, 17, 20}, {9, 11, 12}, {2, 7, 10}},
      {"two, one, one with one ace", {1, 2, 8, 10, 16, 17, 20}, {9, 11, 12}, {1, 2, 10}},
      {"two, one, one with two aces", {3, 4, 8, 10, 16, 17, 20}, {9, 11, 12}, {3, 4, 16}},
      {"two, one, one with three aces", {3, 4, 8, 12, 16, 17, 20}, {9, 10, 11}, {9, 10, 11}},
      // Five plain cards.
      {"five plain, no queen, few aces", {1, 2, 5, 6, 9, 16, 17}, {3, 7, 11}, {3, 7, 11}},
      {"five plain, no ace: first richer three", {2, 3, 6, 7, 10, 20, 21}, {1, 5, 9}, {2, 3, 7}},
      {"five plain, no ace: combination 5", {3, 6, 7, 9, 10, 20, 21}, {1, 5, 11}, {3, 7, 10}},
      {"four diamonds and the heart ace", {1, 2, 3, 4, 8, 20, 21}, {5, 6, 7}, {2, 3, 4}},
      {"four diamonds and a heart", {1, 2, 3, 4, 7, 20, 21}, {5, 6, 8}, {3, 4, 7}},
      {"four spades", {1, 9, 10, 11, 12, 20, 21}, {5, 6, 7}, {10, 11, 12}},
      {"two, two and the spade ace", {1, 2, 5, 6, 12, 20, 21}, {3, 7, 11}, {2, 6, 12}},
      {"one ace, otherwise keep", {1, 2, 4, 5, 9, 20, 21}, {3, 7, 11}, {3, 7, 11}},
      {"one ace, two diamonds, two spades, heart ace", {1, 2, 8, 9, 10, 20, 21}, {3, 7, 11}, {2, 9, 10}},
      {"four hearts and a diamond six", {1, 5, 6, 7, 8, 20, 21}, {2, 3, 4}, {6, 7, 8}},
      {"four hearts and the spade ace", {5, 6, 7, 8, 12, 20, 21}, {2, 3, 4}, {6, 7, 8}},
      // Six plain cards.
      {"three pairs with their aces", {1, 4, 5, 8, 9, 12, 20}, {2, 3, 6}, {1, 5, 9}},
      {"six plain, otherwise keep", {1, 2, 5, 8, 9, 12, 20}, {3, 4, 6}, {3, 4, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(discardChoice(c.hand, c.widow), c.back) << c.name;
}

}  // namespace
}  // namespace tolvan::strategies
