#include "ai/belief.h"

namespace tolvan {

namespace {

constexpr std::array<CardMask, 4> makeGroupMasks() {
  std::array<CardMask, 4> masks{};
  for (int n = 1; n <= kDeckSize; ++n) {
    masks[static_cast<int>(group(cardOf(n)))] |= cardBit(cardOf(n));
  }
  return masks;
}

constexpr auto kGroupMasks = makeGroupMasks();

}  // namespace

CardMask groupMask(Suit g) { return kGroupMasks[static_cast<int>(g)]; }

void Belief::reset() {
  possible = {kFullDeck, kFullDeck, kFullDeck};
  // Always the default hand size, whatever the table plays.
  count = {7, 7, 7};
  accountedFor = 0;
}

void Belief::startRound(const CardList& known, const CardList& hand) {
  reset();
  possible[seat] = maskOf(hand);
  count[seat] = static_cast<int>(hand.size());
  accountedFor = maskOf(hand) | maskOf(known);
  // The widow and another soloist's put-back stay possible for both other
  // seats; the determinizer leaves that surplus undealt.
  for (int s = 0; s < 3; ++s) {
    if (s != seat) possible[s] = unknown();
  }
}

void Belief::observePlay(int player, Card card, const Trick& trick) {
  const CardMask b = bit(card);
  accountedFor |= b;
  for (CardMask& m : possible) m &= ~b;
  count[player] -= 1;
  if (trick.plays.empty() || player == seat) return;
  const Suit led = *trick.ledGroup();
  if (group(card) == led) return;
  markVoid(player, led);
  if (card.suit == Suit::clubs) return;
  // Neither followed nor trumped: taken to hold no trump, whatever the table's
  // must-trump agreement says.
  if (!isTrump(card) && led != Suit::clubs) markVoid(player, Suit::clubs);
}

void Belief::markVoid(int player, Suit g) { possible[player] &= ~groupMask(g); }

Belief Belief::forContext(const PlayContext& ctx, const CardList& known) {
  Belief belief(ctx.seat);
  belief.startRound(known, ctx.hand);
  auto replay = [&belief](const Trick& trick) {
    Trick rebuilt{.leader = trick.leader, .rules = GameRules{}, .plays = {}};
    for (const PlayedCard& p : trick.plays) {
      belief.observePlay(p.seat, p.card, rebuilt);
      rebuilt.add(p.seat, p.card);
    }
  };
  for (const Trick& t : ctx.completedTricks) replay(t);
  replay(ctx.trick);
  belief.count[ctx.seat] = static_cast<int>(ctx.hand.size());
  belief.possible[ctx.seat] = maskOf(ctx.hand);
  return belief;
}

}  // namespace tolvan
