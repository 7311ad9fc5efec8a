/*
 * Fixes the ground that the rest of the engine stands on: the numbering and points of the cards,
 * the check on cards put back for the widow, the random generator and the deal made from it. A
 * seed becomes a 32-bit state, the state drives the shuffle of 24 slots, and the slots are handed
 * out to three seats and the widow. Exact values are compared, because the same seed has to give
 * the same deal.
 */
#include <gtest/gtest.h>

#include <set>

#include "rules/deck.h"
#include "rules/widow.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::numbers;

TEST(Cards, NumbersRoundTripAndOutsideValuesHaveNoCard) {
  for (int n = 1; n <= 24; ++n) {
    const auto card = cardByNumber(n);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->number(), n);
  }
  for (long long n : {0LL, 25LL, -1LL, 1LL << 40}) EXPECT_FALSE(cardByNumber(n)) << n;
  EXPECT_EQ(cardOf(24), (Card{Suit::clubs, Rank::six}));
  EXPECT_EQ(cardOf(16), (Card{Suit::diamonds, Rank::jack}));
  // The three plain suits bring 3 * 25 = 75 points and the trumps 25 + 4 * 2 + 4 * 3 = 45,
  // together 120.
  EXPECT_EQ(cardPoints(CardList(kCanonicalCards.begin(), kCanonicalCards.end())), 120);
  EXPECT_EQ(cardPoints(testing::cards({1, 2, 3, 4, 16, 20})), 0 + 4 + 10 + 11 + 2 + 3);
  EXPECT_EQ(cardPoints(CardList{}), 0);
}

TEST(PutBack, WidowSizeCardsOfTheHandAndNothingElse) {
  const CardList hand = testing::cards({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  struct Case {
    CardList cards;
    std::optional<PutBackRefusal> refusal;
  };
  const std::vector<Case> cases = {
      {testing::cards({1, 5, 9}), std::nullopt},
      {testing::cards({10, 2, 7}), std::nullopt},
      {testing::cards({1, 5}), PutBackRefusal::wrongCount},
      {testing::cards({1, 5, 9, 10}), PutBackRefusal::wrongCount},
      {testing::cards({1, 5, 24}), PutBackRefusal::notInHand},
      {testing::cards({1, 1, 5}), PutBackRefusal::notInHand},  // one card cannot go back twice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(putBackRefusal(hand, c.cards, GameRules{}), c.refusal) << ::testing::PrintToString(numbers(c.cards));
  }
  // The required count comes from the rules: two cards, refused above as a wrong count, now pass.
  GameRules twoBack;
  twoBack.widowSize = 2;
  EXPECT_EQ(putBackRefusal(hand, testing::cards({1, 5}), twoBack), std::nullopt);
}

TEST(Cards, TrumpsAreTheTopTwelveNumbers) {
  for (int n = 1; n <= 24; ++n) {
    EXPECT_EQ(isTrump(cardOf(n)), n >= 13) << n;
    EXPECT_EQ(group(cardOf(n)) == Suit::clubs, n >= 13) << n;
  }
  EXPECT_EQ(group(Card{Suit::diamonds, Rank::queen}), Suit::clubs);
}

// A step computes state * 134775813 + 1 modulo 2^32: 0 gives 1, 1 gives 134775814, and the third
// value has already wrapped around.
TEST(PascalRandom, StepAndNext) {
  PascalRandom r(0);
  EXPECT_EQ(r.step(), 1u);
  EXPECT_EQ(r.step(), 134775814u);
  EXPECT_EQ(r.step(), 3698175007u);
  PascalRandom one(99);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(one.next(1), 0);
  PascalRandom bounded(-5);
  for (int i = 0; i < 10000; ++i) {
    const int v = bounded.next(7);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 7);
  }
}

TEST(PascalRandom, SeedKeepsTheLowThirtyTwoBits) {
  EXPECT_EQ(PascalRandom(-1).state, 0xFFFFFFFFu);
  EXPECT_EQ(PascalRandom((1LL << 32) + 5).state, 5u);
  PascalRandom a(7), b((3LL << 32) + 7);
  EXPECT_EQ(Deal::next(a), Deal::next(b));
}

TEST(Deal, SeedZeroGivesTheWorkedExample) {
  PascalRandom random(0);
  const Slots slots = Deck::shuffledSlots(kCanonicalCards, random);
  std::vector<int> slotNumbers;
  for (Card c : slots) slotNumbers.push_back(c.number());
  EXPECT_EQ(slotNumbers, (std::vector<int>{1, 2, 13, 11, 8, 15, 4, 24, 5, 7, 20, 9, 16, 10, 18, 12, 6, 23, 21, 19,
                                           3, 22, 14, 17}));
  // Slots are dealt in turns of seven: seats 0, 1, 2, again 0, 1, 2, then one to the widow. After
  // three turns the last three slots go to the seats, so the widow gets slots 6, 13 and 20,
  // counted from 0, here cards 4, 10 and 3.
  const Deal deal = Deal::fromSlots(slots);
  EXPECT_EQ(numbers(deal.hands[0]), (std::vector<int>{1, 11, 24, 20, 18, 23, 22}));
  EXPECT_EQ(numbers(deal.hands[1]), (std::vector<int>{2, 8, 5, 9, 12, 21, 14}));
  EXPECT_EQ(numbers(deal.hands[2]), (std::vector<int>{13, 15, 7, 16, 6, 19, 17}));
  EXPECT_EQ(numbers(deal.widow), (std::vector<int>{4, 10, 3}));
  EXPECT_EQ(random.state, 1317014376u);
}

TEST(Deal, EveryShuffleDealsEachCardOnce) {
  PascalRandom random(12345);
  for (int round = 0; round < 2000; ++round) {
    const std::uint32_t before = random.state;
    const Deal deal = Deal::next(random);
    std::set<int> seen;
    for (const auto& hand : deal.hands) {
      ASSERT_EQ(hand.size(), 7u);
      for (Card c : hand) seen.insert(c.number());
    }
    ASSERT_EQ(deal.widow.size(), 3u);
    for (Card c : deal.widow) seen.insert(c.number());
    ASSERT_EQ(seen.size(), 24u);
    // A state is itself a valid seed, so the generator can be restarted from the point before the
    // deal. A different number of draws would shift all later deals of a match.
    PascalRandom replay(before);
    for (int i = 0; i < 24; ++i) replay.step();
    ASSERT_EQ(replay.state, random.state) << "a deal draws exactly 24 times";
  }
}

}  // namespace
}  // namespace tolvan
