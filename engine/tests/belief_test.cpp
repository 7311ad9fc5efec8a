/*
 * Checks the card knowledge one observing seat keeps during a round: which cards may lie in a
 * seat's hand, how many it still holds, and which cards are accounted for. The state is set at the
 * start of the round and narrowed play by play: a card that does not follow the led group rules
 * that group out for its player. The last test rebuilds the state from a context alone.
 */
#include <gtest/gtest.h>

#include "ai/belief.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

// Card numbers: 5..8 hearts (six, king, ten, ace), 9..12 spades, 13..24 trumps
// with 18 the jack of spades and 21 the queen of hearts.
constexpr int kHeartsKing = 6;
constexpr int kSpadesAce = 12;
constexpr int kSpadesJack = 18;

// Plays are (seat, card number) pairs in playing order, so the first pair is the led card; an
// empty list gives a trick without a lead.
Trick led(int leader, std::initializer_list<std::pair<int, int>> plays) {
  Trick t{.leader = leader, .rules = GameRules{}, .plays = {}};
  for (auto [seat, n] : plays) t.add(seat, cardOf(n));
  return t;
}

TEST(Belief, StartOfRoundSeesOwnHandExactly) {
  Belief b(1);
  const CardList hand = cards({1, 2, 3, 4, 5, 6, 7});
  b.startRound({}, hand);
  EXPECT_EQ(b.possible[1], Belief::maskOf(hand));
  EXPECT_EQ(b.possible[0], kFullDeck & ~Belief::maskOf(hand));
  EXPECT_EQ(b.possible[2], b.possible[0]);
  EXPECT_EQ(b.count, (std::array<int, 3>{7, 7, 7}));
  EXPECT_EQ(__builtin_popcount(b.unknown()), 17);
  b.startRound(cards({20, 21, 22}), hand);
  EXPECT_EQ(__builtin_popcount(b.unknown()), 14);
  EXPECT_EQ(b.possible[0] & Belief::maskOf(cards({20, 21, 22})), 0u);
}

TEST(Belief, PlaysRevealVoids) {
  struct Case {
    const char* name;
    int observer;
    Trick before;
    int player;
    int card;
    CardMask removed;  // beyond the played card
  };
  const CardMask hearts = groupMask(Suit::hearts);
  // The trump group goes by the name of clubs but also holds the jacks and queens of other suits;
  // clubs such as 14 trump a heart lead.
  const CardMask trumps = groupMask(Suit::clubs);
  const std::vector<Case> cases = {
      {"plain off-suit card: no hearts, no trumps", 0, led(1, {{1, 7}}), 2, kSpadesAce, hearts | trumps},
      {"jack to a plain lead: only the led suit", 0, led(1, {{1, 7}}), 2, kSpadesJack, hearts},
      {"trump lead answered plainly: trumps only", 0, led(1, {{1, 13}}), 2, kHeartsKing, trumps},
      {"club to a plain lead: led suit only", 0, led(1, {{1, 7}}), 2, 14, hearts},
      {"own play records nothing", 2, led(1, {{1, 7}}), 2, kSpadesAce, 0},
      {"first card of a trick records nothing", 0, led(2, {}), 2, kSpadesAce, 0},
      {"following suit records nothing", 0, led(1, {{1, 7}}), 2, 8, 0},
  };
  for (const Case& c : cases) {
    Belief b(c.observer);
    // An observer that is also the player must hold the card it plays; in the other rows the card
    // must lie outside the observer's hand.
    b.startRound({}, c.observer == 2 ? cards({c.card, 1, 2}) : cards({1, 2, 3}));
    const Belief before = b;
    b.observePlay(c.player, cardOf(c.card), c.before);
    const CardMask bit = Belief::bit(cardOf(c.card));
    if (c.observer != c.player) {
      EXPECT_EQ(b.possible[c.player], before.possible[c.player] & ~bit & ~c.removed) << c.name;
    }
    EXPECT_EQ(b.count[c.player], before.count[c.player] - 1) << c.name;
    EXPECT_TRUE(b.accountedFor & bit) << c.name;
    for (CardMask m : b.possible) EXPECT_FALSE(m & bit) << c.name;
  }
}

TEST(Belief, ForContextReplaysTheRoundSoFar) {
  PlayContext ctx;
  ctx.seat = 0;
  ctx.soloist = 1;
  ctx.completedTricks.push_back(led(1, {{1, 8}, {2, 7}, {0, 6}}));    // hearts
  ctx.completedTricks.push_back(led(1, {{1, 12}, {2, 24}, {0, 11}}));  // spades, seat 2 trumps
  ctx.trick = led(2, {{2, 4}});
  ctx.hand = cards({1, 2, 9, 13, 14});
  ctx.legal = cards({1, 2});
  const Belief b = Belief::forContext(ctx, {});
  const CardList played = cards({8, 7, 6, 12, 24, 11, 4});
  for (Card c : played) {
    EXPECT_TRUE(b.accountedFor & Belief::bit(c));
    for (CardMask m : b.possible) EXPECT_FALSE(m & Belief::bit(c));
  }
  // Two finished tricks take 7 down to 5, and seat 2 has also led card 4 to the open trick, which
  // leaves it 4.
  EXPECT_EQ(b.count, (std::array<int, 3>{5, 5, 4}));
  EXPECT_EQ(b.possible[0], Belief::maskOf(ctx.hand));
  EXPECT_EQ(b.possible[2] & groupMask(Suit::spades), 0u);
}

}  // namespace
}  // namespace tolvan
