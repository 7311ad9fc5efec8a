#include <gtest/gtest.h>

#include "neural/features.h"
#include "neural/outcome.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

std::vector<int> setEntries(const std::vector<float>& v, int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) {
    if (v[static_cast<std::size_t>(i)] != 0.0f) out.push_back(i);
  }
  return out;
}

TEST(Features, BandsUnderTheDefaultRules) {
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {30, 1}, {31, 2}, {59, 2},
                                                  {60, 3}, {61, 4}, {119, 4}, {120, 5}};
  for (auto [points, band] : cases) EXPECT_EQ(bandOf(points, GameRules{}), band) << points;
  EXPECT_EQ(groupIndex(cardOf(24)), 3);
  EXPECT_EQ(groupIndex(cardOf(17)), 3);
  EXPECT_EQ(groupIndex(cardOf(9)), 2);
}

// The nets learnt the marks of the default rules by band: every point total
// of a band must be worth its band's value to the soloist, as the scoring
// says, and a sweep the value the solver's floor uses.
TEST(Features, BandValuesAreTheScoringsOverEveryPointTotal) {
  const GameRules rules;
  for (int points = 0; points <= rules.sweepPoints; ++points) {
    const int band = bandOf(points, rules);
    EXPECT_EQ(kHandBandValues[band], outcomeValue(points, true, rules)) << points;
  }
  EXPECT_EQ(kHandBandValues[5], kSweepValue);
  EXPECT_EQ(outcomeValue(rules.sweepPoints, true, rules), kSweepValue);
}

TEST(HandFeatures, TwoTrumpsRefused) {
  // Six and queen of clubs and five plain cards, nothing put back, refused.
  const auto v = HandFeatures::encode({}, true, cards({24, 23, 1, 2, 5, 6, 9}), {0, 13, -2}, 0);
  ASSERT_EQ(v.size(), 120u);
  EXPECT_EQ(v[23], 1.0f);
  EXPECT_EQ(v[22], 1.0f);
  EXPECT_EQ(v[74], 1.0f);  // trump count 2 at 48 + 24 + 2
  EXPECT_FLOAT_EQ(v[81], 2.0f / 12.0f);
  EXPECT_EQ(v[119], 1.0f);
  EXPECT_TRUE(setEntries(v, 24, 47).empty());
  EXPECT_EQ(v[80], 0.0f);
  // Marks by relative seat: 0, 13 clamped to 11, -2 clamped to 0.
  EXPECT_EQ(setEntries(v, 83, 118), (std::vector<int>{83, 95 + 11, 107}));
}

TEST(HandFeatures, PutBackCardsAndPoints) {
  const auto v = HandFeatures::encode(cards({4, 8}), false, cards({1}), {0, 0, 0}, 2);
  EXPECT_EQ(setEntries(v, 24, 47), (std::vector<int>{27, 31}));
  EXPECT_FLOAT_EQ(v[80], 22.0f / 120.0f);
  EXPECT_EQ(v[119], 0.0f);
}

PlayContext leadingContext(int seat, int soloist) {
  PlayContext ctx;
  ctx.seat = seat;
  ctx.soloist = soloist;
  ctx.hand = cards({1, 5, 13});
  ctx.legal = ctx.hand;
  ctx.trick = Trick{.leader = seat, .rules = GameRules{}, .plays = {}};
  return ctx;
}

TEST(PlayFeatures, LeadingSoloist) {
  const PlayContext ctx = leadingContext(1, 1);
  const auto v = PlayFeatures::encode(ctx, Belief::forContext(ctx, {}), {0, 0, 0});
  ASSERT_EQ(v.size(), 241u);
  EXPECT_EQ(v[172], 1.0f);
  EXPECT_EQ(v[177], 1.0f);
  EXPECT_EQ(v[178], 1.0f);
  EXPECT_TRUE(setEntries(v, 72, 119).empty());
  EXPECT_EQ(setEntries(v, 168, 176), (std::vector<int>{172}));
  EXPECT_EQ(v[181], 1.0f);
  EXPECT_TRUE(setEntries(v, 182, 184).empty());
  EXPECT_EQ(v[240], 1.0f);
  EXPECT_FLOAT_EQ(v[189], 3.0f / 7.0f);
}

TEST(PlayFeatures, DefenderBehindItsPartner) {
  PlayContext ctx = leadingContext(2, 0);
  ctx.trick = Trick{.leader = 0, .rules = GameRules{}, .plays = {}};
  ctx.trick.add(0, cardOf(2));   // soloist leads the king of diamonds
  ctx.trick.add(1, cardOf(4));   // the partner wins with the ace
  ctx.legal = cards({1});
  const auto v = PlayFeatures::encode(ctx, Belief::forContext(ctx, {}), {0, 0, 0});
  EXPECT_EQ(setEntries(v, 72, 95), (std::vector<int>{75}));
  EXPECT_EQ(setEntries(v, 96, 119), (std::vector<int>{97}));
  EXPECT_EQ(setEntries(v, 168, 180), (std::vector<int>{168, 173, 180}));
  EXPECT_EQ(v[182], 1.0f);
  EXPECT_EQ(v[183], 1.0f);  // the soloist, seat 0, sits one after seat 2
  EXPECT_EQ(v[184], 0.0f);
}

TEST(WorldFeatures, BeforeTheFirstCardMarksTheCardsOutOfPlay) {
  Hands hands = {cards({1, 2, 3, 4, 5, 6, 7}), cards({8, 9, 10, 11, 12, 13, 14}), cards({15, 16, 17, 18, 19, 20, 21})};
  std::vector<float> v(kWorldFeatureCount, 9.0f);
  WorldFeatures::write(v, hands, {10, 0, 0}, 1, 0, Trick{});
  EXPECT_EQ(setEntries(v, 72, 95), (std::vector<int>{72 + 21, 72 + 22, 72 + 23}));
  EXPECT_EQ(setEntries(v, 0, 23), (std::vector<int>{7, 8, 9, 10, 11, 12, 13}));  // seat 1 first
  EXPECT_EQ(v[172], 1.0f);
  EXPECT_EQ(v[173], 1.0f);
  EXPECT_EQ(v[176], 0.0f);
  EXPECT_EQ(v[178], 1.0f);  // the soloist, seat 0, is two after seat 1
  EXPECT_FLOAT_EQ(v[179], 10.0f / 120.0f);
  EXPECT_EQ(v[183 + 7], 1.0f);
  EXPECT_EQ(v[191 + 1], 1.0f);
}

}  // namespace
}  // namespace tolvan
