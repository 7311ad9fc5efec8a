/*
 * Checks the sampling of complete hands that fit what one seat knows. A belief supplies the
 * possible cards and the hand sizes; the determinizer deals the unknown cards within those limits,
 * or returns nothing when it finds no fitting deal. Small built beliefs cover the special cases,
 * and the last test plays whole rounds with random legal cards and samples at every turn.
 */
#include <gtest/gtest.h>

#include "neural/determinize.h"
#include "rules/deck.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

TEST(Determinizer, DealsSevenEachFromTheUnknownCards) {
  Belief b(0);
  b.startRound({}, cards({1, 2, 3, 4, 5, 6, 7}));
  Determinizer d(PascalRandom(5));
  for (int i = 0; i < 50; ++i) {
    const auto hands = d.deal(b);
    ASSERT_TRUE(hands);
    EXPECT_EQ((*hands)[0], cards({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ((*hands)[1].size(), 7u);
    EXPECT_EQ((*hands)[2].size(), 7u);
    const CardMask dealt = Belief::maskOf((*hands)[1]) | Belief::maskOf((*hands)[2]);
    // The two hands have 7 cards each, so 14 different bits prove that no card was dealt twice; 3
    // of the 17 unknown cards stay out.
    EXPECT_EQ(__builtin_popcount(dealt), 14);
    EXPECT_EQ(dealt & ~b.unknown(), 0u);
  }
}

TEST(Determinizer, ACardOnlyOneSeatMayTakeGoesThereFirst) {
  Belief b(0);
  b.startRound({}, cards({1, 2, 3, 4, 5, 6, 7}));
  b.possible[2] &= ~Belief::bit(cardOf(24));
  const auto hands = Determinizer(PascalRandom(1)).deal(b);
  ASSERT_TRUE(hands);
  EXPECT_EQ((*hands)[1].front(), cardOf(24));
}

TEST(Determinizer, FailsWhenOnlyForbiddenCardsRemain) {
  // Seat 1 is void in trumps and only trumps are unknown.
  Belief b(0);
  CardList hand;
  for (int n = 1; n <= 12; ++n) hand.push_back(cardOf(n));
  b.startRound({}, hand);
  // The hand sizes are set by hand to match the 12 cards held. Seat 1 then needs 3 cards, but
  // after losing the trumps it has no candidate among the 12 unknown ones.
  b.count = {12, 3, 3};
  b.markVoid(1, Suit::clubs);
  EXPECT_FALSE(Determinizer(PascalRandom(1)).deal(b));
}

TEST(Determinizer, SameStateSameDeal) {
  Belief b(2);
  b.startRound({}, cards({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Determinizer(PascalRandom(77)).deal(b), Determinizer(PascalRandom(77)).deal(b));
}

// Every sampled deal agrees with what the seat has seen: played rounds from
// fixed seeds, a belief rebuilt at every card, a deal drawn from each.
TEST(Determinizer, EverySampledDealIsConsistentWithTheBelief) {
  PascalRandom random(2026);
  // The sampler has its own generator, so its draws do not change which rounds are dealt and
  // played.
  Determinizer determinizer(PascalRandom(9));
  int deals = 0, failures = 0;
  for (int round = 0; round < 200; ++round) {
    const Deal deal = Deal::next(random);
    Hands hands = deal.hands;
    StaticVector<Trick, 8> completed;
    int leader = random.next(3);
    for (int t = 0; t < 7; ++t) {
      Trick trick{.leader = leader, .rules = GameRules{}, .plays = {}};
      for (int j = 0; j < 3; ++j) {
        const int seat = (leader + j) % 3;
        PlayContext ctx{.seat = seat, .hand = hands[seat], .trick = trick, .completedTricks = completed,
                        .legal = legalFollows(hands[seat], trick, GameRules{}), .soloist = 0, .points = {},
                        .rules = GameRules{}, .hands = std::nullopt};
        // The belief is built before the seat plays, while the real hands still match the counts
        // that the samples are checked against.
        const Belief belief = Belief::forContext(ctx, {});
        if (const auto sampled = determinizer.deal(belief)) {
          ++deals;
          for (int s = 0; s < 3; ++s) {
            const CardMask m = Belief::maskOf((*sampled)[s]);
            EXPECT_EQ(static_cast<int>((*sampled)[s].size()), belief.count[s]);
            EXPECT_EQ(__builtin_popcount(m), belief.count[s]);
            EXPECT_EQ(m & ~belief.possible[s], 0u);
            if (s != seat) {
              EXPECT_EQ(m & belief.accountedFor, 0u);
            }
            // The true holder's cards were possible: the belief never rules out the truth.
            EXPECT_EQ(Belief::maskOf(hands[s]) & ~belief.possible[s], 0u);
          }
        } else {
          ++failures;
        }
        const Card card = ctx.legal[static_cast<std::size_t>(random.next(static_cast<int>(ctx.legal.size())))];
        hands[seat].erase(std::find(hands[seat].begin(), hands[seat].end(), card));
        trick.add(seat, card);
      }
      completed.push_back(trick);
      leader = trick.winner()->seat;
    }
  }
  EXPECT_GT(deals, 3000);
  // There are 200 * 21 = 4200 attempts, so this bound tolerates at most 199 of them without a
  // deal.
  EXPECT_LT(failures, deals / 20);
}

}  // namespace
}  // namespace tolvan
