// The deals of online matches from their 256-bit secret: fixed by it, every
// card once, no card favoured, nothing of the deal in the commitment, and the
// same deals as ever for a secret already revealed.
#include <gtest/gtest.h>

#include <set>

#include "fairness/fair_deal.h"

namespace tolvan {
namespace {

std::vector<int> numbersOf(const CardList& cards) {
  std::vector<int> out;
  for (Card c : cards) out.push_back(c.number());
  return out;
}

const std::string kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

TEST(FairDeal, TheSecretFixesEveryRoundAndEachRoundDealsEveryCardOnce) {
  std::set<std::vector<int>> seen;
  for (int round = 0; round < 50; ++round) {
    const Deal deal = *fairDeal(kSecret, round);
    EXPECT_EQ(deal, *fairDeal(kSecret, round));
    std::vector<int> all;
    for (const CardList& hand : deal.hands) {
      ASSERT_EQ(hand.size(), 7u);
      for (Card c : hand) all.push_back(c.number());
    }
    ASSERT_EQ(deal.widow.size(), 3u);
    for (Card c : deal.widow) all.push_back(c.number());
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 24u);
    seen.insert(all);
  }
  EXPECT_EQ(seen.size(), 50u);  // no two rounds alike
  std::string other = kSecret;
  other[63] = 'e';
  EXPECT_NE(*fairDeal(other, 0), *fairDeal(kSecret, 0));
}

TEST(FairDeal, NoCardIsFavouredForTheWidow) {
  std::array<int, 25> inWidow{};
  constexpr int kRounds = 2400;
  for (int round = 0; round < kRounds; ++round) {
    const Deal deal = *fairDeal(kSecret, round);
    for (Card c : deal.widow) ++inWidow[static_cast<std::size_t>(c.number())];
  }
  for (int n = 1; n <= 24; ++n) {
    // 300 expected for each card; six standard deviations either way.
    EXPECT_GT(inWidow[static_cast<std::size_t>(n)], 200) << n;
    EXPECT_LT(inWidow[static_cast<std::size_t>(n)], 400) << n;
  }
}

TEST(FairDeal, OnlyAWholeHexSecretDeals) {
  for (const std::string& bad : {std::string(), kSecret.substr(1), kSecret + "0", std::string(64, 'g')}) {
    EXPECT_FALSE(fairDeal(bad, 0)) << bad;
  }
  EXPECT_FALSE(fairDeal(kSecret, -1));
}

TEST(FairDeal, TheCommitmentBindsSeedAndSecret) {
  const std::int64_t seed = computerSeedOf(kSecret);
  const std::string commitment = seedCommitment(seed, kSecret);
  EXPECT_EQ(commitment.size(), 64u);
  EXPECT_NE(seedCommitment(seed + 1, kSecret), commitment);
  std::string other = kSecret;
  other[0] = '1';
  EXPECT_NE(seedCommitment(seed, other), commitment);
  EXPECT_NE(computerSeedOf(other), seed);
  // The text the README documents: SHA-256 of "<seed>:<salt>".
  EXPECT_EQ(seedCommitment(7, "abc"), "d9d02ef46913e78745d85b7ee05d3e0e27006b67a080a426be4414c506b82aab");
}

// Matches already played are checked against these functions: a change of
// the shuffle, the labels or the commitment's text would fail every one of
// them, so the answers for one secret are written down here.
TEST(FairDeal, AKnownSecretGivesItsKnownCommitmentSeedAndDeals) {
  const std::uint32_t seed = computerSeedOf(kSecret);
  EXPECT_EQ(seed, 3319832720u);
  EXPECT_EQ(seedCommitment(seed, kSecret), "9638f1adb76d547dd991a99aa57067985e810243c0cece9f392252f16ea7dce2");
  struct Round {
    int round;
    std::array<std::vector<int>, 3> hands;
    std::vector<int> widow;
  };
  const Round rounds[] = {
      {0, {{{24, 21, 19, 10, 5, 12, 20}, {1, 22, 3, 9, 6, 7, 4}, {15, 13, 2, 16, 18, 23, 8}}}, {17, 11, 14}},
      {1, {{{20, 13, 16, 15, 8, 1, 7}, {22, 21, 14, 12, 10, 17, 3}, {6, 5, 18, 19, 4, 23, 11}}}, {24, 2, 9}},
      {2, {{{11, 19, 7, 4, 12, 8, 20}, {14, 3, 15, 2, 16, 1, 22}, {23, 13, 5, 18, 9, 6, 24}}}, {10, 17, 21}},
  };
  for (const Round& r : rounds) {
    const Deal deal = *fairDeal(kSecret, r.round);
    for (std::size_t seat = 0; seat < 3; ++seat) EXPECT_EQ(numbersOf(deal.hands[seat]), r.hands[seat]) << r.round;
    EXPECT_EQ(numbersOf(deal.widow), r.widow) << r.round;
  }
}

}  // namespace
}  // namespace tolvan
