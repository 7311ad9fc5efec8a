#include <gtest/gtest.h>

#include "neural/inference.h"
#include "neural_support.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

// Seat 1 to lead the second trick; seat 2 trumped the first trick's diamond lead.
PlayContext afterATrump() {
  PlayContext ctx;
  ctx.seat = 1;
  ctx.soloist = 0;
  ctx.hand = cards({5, 6, 7, 14, 17, 21});
  Trick first{.leader = 0, .rules = GameRules{}, .plays = {}};
  first.add(0, cardOf(1));
  first.add(1, cardOf(4));
  first.add(2, cardOf(13));
  ctx.completedTricks.push_back(first);
  ctx.trick = Trick{.leader = 2, .rules = GameRules{}, .plays = {}};
  ctx.legal = ctx.hand;
  ctx.points = {0, 0, 15};
  return ctx;
}

TEST(PlayInference, APlayTheDealWouldForbidWeighsAsImpossible) {
  NeuralModel model = testing::seededModel();
  PlayInference inference(model);
  const PlayContext ctx = afterATrump();
  const Hands natural = {cards({2, 3, 18, 19, 20, 22}), ctx.hand, cards({8, 9, 10, 11, 12, 15})};
  // Here seat 2 trumped while it still held the king of diamonds.
  const Hands forbidden = {cards({3, 8, 18, 19, 20, 22}), ctx.hand, cards({2, 9, 10, 11, 12, 15})};
  const double good = inference.logLikelihood(ctx, natural, {});
  const double bad = inference.logLikelihood(ctx, forbidden, {});
  EXPECT_LE(good, 0.0);
  EXPECT_GT(good, PlayInference::kImpossible);
  EXPECT_LE(bad, PlayInference::kImpossible);
  // The same deal always weighs the same.
  EXPECT_EQ(inference.logLikelihood(ctx, natural, {}), good);
}

TEST(PlayInference, TheDecidingSeatsOwnPlaysAndForcedOnesCountNothing) {
  NeuralModel model = testing::seededModel();
  PlayInference inference(model);
  PlayContext ctx = afterATrump();
  // Only the seat's own card so far: nothing the others chose.
  ctx.completedTricks.clear();
  ctx.trick = Trick{.leader = 1, .rules = GameRules{}, .plays = {}};
  ctx.trick.add(1, cardOf(4));
  ctx.hand = cards({5, 6, 7, 14, 17, 21});
  const Hands deal = {cards({1, 2, 3, 18, 19, 20, 22}), ctx.hand, cards({8, 9, 10, 11, 12, 13, 15})};
  EXPECT_EQ(inference.logLikelihood(ctx, deal, {}), 0.0);
}

TEST(HolderTally, WeightsDecideTheMostLikelyHolder) {
  const CardMask unknown = Belief::bit(cardOf(23)) | Belief::bit(cardOf(24));
  const Hands real = {cards({1}), cards({24}), cards({23})};
  const std::vector<Hands> deals = {{cards({1}), cards({24}), cards({23})}, {cards({1}), cards({23}), cards({24})}};
  const HolderTally weighed = tallyHolders(0, unknown, real, deals, {3.0, 1.0});
  EXPECT_EQ(weighed.cards, 2);
  EXPECT_DOUBLE_EQ(weighed.accuracy(), 1.0);
  EXPECT_DOUBLE_EQ(weighed.meanProbability(), 0.75);
  // Alike weights leave each card between two seats: half a hit each.
  const HolderTally even = tallyHolders(0, unknown, real, deals, {1.0, 1.0});
  EXPECT_DOUBLE_EQ(even.accuracy(), 0.5);
  EXPECT_DOUBLE_EQ(even.meanProbability(), 0.5);
  // A card in no hand has its own place.
  const HolderTally widow = tallyHolders(0, Belief::bit(cardOf(2)), real, deals, {1.0, 1.0});
  EXPECT_DOUBLE_EQ(widow.accuracy(), 1.0);
}

}  // namespace
}  // namespace tolvan
