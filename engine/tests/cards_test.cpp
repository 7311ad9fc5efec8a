#include <gtest/gtest.h>

#include <set>

#include "rules/deck.h"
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
  int total = 0;
  for (Card c : kCanonicalCards) total += c.points();
  EXPECT_EQ(total, 120);
}

TEST(Cards, TrumpsAreTheTopTwelveNumbers) {
  for (int n = 1; n <= 24; ++n) {
    EXPECT_EQ(isTrump(cardOf(n)), n >= 13) << n;
    EXPECT_EQ(group(cardOf(n)) == Suit::clubs, n >= 13) << n;
  }
  EXPECT_EQ(group(Card{Suit::diamonds, Rank::queen}), Suit::clubs);
}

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
    PascalRandom replay(before);
    for (int i = 0; i < 24; ++i) replay.step();
    ASSERT_EQ(replay.state, random.state) << "a deal draws exactly 24 times";
  }
}

}  // namespace
}  // namespace tolvan
