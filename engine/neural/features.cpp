/*
 * Turns a holding or a position into floats for the nets, most of them 0 or 1 and a few scaled
 * sums. Each write clears its stretch of the caller's buffer and then sets only the entries that
 * apply, so one buffer can serve call after call; the encode forms allocate a vector and pass it
 * on to write. Seats are placed relative to the viewing seat, so the same position turned around
 * the table gives the same vector. The offsets are bare numbers that the nets depend on: moving
 * one changes what an input means even when the length stays the same.
 */
#include "neural/features.h"

#include <algorithm>
#include <cassert>

namespace tolvan {

namespace {

constexpr float kPointScale = 120.0f;

// Steps from seat x forward to seat s, 0 to 2. The + 3 is needed because % keeps the sign in C++:
// s = 0, x = 2 gives −2, then 1.
int relative(int s, int x) { return ((s - x) % 3 + 3) % 3; }

// Card numbers start at 1, so card 1 sets entry base itself and card 24 sets base + 23.
void setCard(std::span<float> v, int base, Card c) { v[static_cast<std::size_t>(base + c.number() - 1)] = 1.0f; }

void setMask(std::span<float> v, int base, CardMask mask) {
  for (int n = 0; n < kDeckSize; ++n) {
    if (mask & (CardMask{1} << n)) v[static_cast<std::size_t>(base + n)] = 1.0f;
  }
}

// A value outside 0 to n − 1 leaves the whole block at 0 instead of setting an entry of the
// neighbouring block.
void oneHot(std::span<float> vector, int base, int value, int n) {
  if (value >= 0 && value < n) vector[static_cast<std::size_t>(base + value)] = 1.0f;
}

// Only the first n entries are reset. The assert is gone in a build with NDEBUG, so the caller
// must bring a buffer that is long enough.
void clear(std::span<float> v, int n) {
  assert(v.size() >= static_cast<std::size_t>(n));
  std::fill_n(v.begin(), n, 0.0f);
}

}  // namespace

int groupIndex(Card card) { return static_cast<int>(group(card)); }

// The order of the tests matters, as each relies on the earlier ones having failed. The draw is
// one exact value and has to come before the test against sweepPoints, which would otherwise take
// it into band 4.
int bandOf(int soloistPoints, const GameRules& rules) {
  if (soloistPoints < 1) return 0;
  if (soloistPoints <= rules.lowPenaltyMax) return 1;
  if (soloistPoints <= rules.midPenaltyMax) return 2;
  if (soloistPoints == rules.drawBand) return 3;
  if (soloistPoints < rules.sweepPoints) return 4;
  return 5;
}

std::vector<float> HandFeatures::encode(const CardList& putBack, bool refused, const CardList& hand,
                                        const Marks& marks, int seat) {
  std::vector<float> v(kHandFeatureCount);
  write(v, putBack, refused, hand, marks, seat);
  return v;
}

// Layout: 0 hand, 24 put-back, 48 cards per group, 80 to 82 scaled sums, 83 marks, 119 refused.
void HandFeatures::write(std::span<float> v, const CardList& putBack, bool refused, const CardList& hand,
                         const Marks& marks, int seat) {
  clear(v, kHandFeatureCount);
  for (Card c : hand) setCard(v, 0, c);
  for (Card c : putBack) setCard(v, 24, c);
  std::array<int, 4> perGroup{};
  for (Card c : hand) ++perGroup[static_cast<std::size_t>(groupIndex(c))];
  // Each group has eight slots, for 0 to 7 cards, and larger counts share the last one: nine
  // trumps (group 3) set entry 48 + 24 + 7 = 79.
  for (int g = 0; g < 4; ++g) oneHot(v, 48 + 8 * g, std::min(perGroup[static_cast<std::size_t>(g)], 7), 8);
  v[80] = static_cast<float>(cardPoints(putBack)) / kPointScale;
  v[81] = static_cast<float>(perGroup[3]) / 12.0f;
  v[82] = static_cast<float>(cardPoints(hand)) / kPointScale;
  // The own seat's marks come first, then those of the next seats in turn. For seat 2, k = 1 is
  // seat 0 with its block at 95; 14 marks count as 11 and set entry 106.
  for (int k = 0; k < 3; ++k) {
    oneHot(v, 83 + 12 * k, std::clamp(marks[static_cast<std::size_t>((seat + k) % 3)], 0, 11), 12);
  }
  if (refused) v[119] = 1.0f;
}

// Reduces hands and trick to masks and a span, then calls the other overload. The span points into
// the local cards, which lives until that call returns.
void WorldFeatures::write(std::span<float> v, const Hands& hands, const SeatPoints& points, int perspective,
                          int soloist, const Trick& trick) {
  StaticVector<Card, 3> cards;
  for (const PlayedCard& p : trick.plays) cards.push_back(p.card);
  write(v, {Belief::maskOf(hands[0]), Belief::maskOf(hands[1]), Belief::maskOf(hands[2])}, points, perspective,
        soloist, std::span<const Card>(cards.data(), cards.size()));
}

void WorldFeatures::write(std::span<float> v, const std::array<CardMask, 3>& hands, const SeatPoints& points,
                          int perspective, int soloist, std::span<const Card> trick) {
  clear(v, kWorldFeatureCount);
  CardMask inTrick = 0;
  for (Card c : trick) inTrick |= Belief::bit(c);
  for (int k = 0; k < 3; ++k) setMask(v, 24 * k, hands[static_cast<std::size_t>((perspective + k) % 3)]);
  // What is neither held nor on the table: cards of earlier tricks and cards out of play, not told
  // apart.
  setMask(v, 72, kFullDeck & ~(hands[0] | hands[1] | hands[2] | inTrick));
  int trickPoints = 0;
  for (std::size_t j = 0; j < trick.size(); ++j) {
    setCard(v, 96 + 24 * static_cast<int>(j), trick[j]);
    trickPoints += trick[j].points();
  }
  // Entry 172 stands for "nothing led", so that an empty trick differs from a lead of group 0.
  if (trick.empty()) {
    v[172] = 1.0f;
  } else {
    oneHot(v, 168, groupIndex(trick[0]), 4);
  }
  // Sizes 0 to 2 have a slot; a full trick of three leaves the block at 0.
  oneHot(v, 173, static_cast<int>(trick.size()), 3);
  if (perspective == soloist) {
    v[176] = 1.0f;
  } else {
    // A defender also learns where the soloist sits: 177 when it is the next seat, 178 when it is
    // the one after. Soloist 0 seen from seat 2 sets 177.
    v[relative(soloist, perspective) == 1 ? 177 : 178] = 1.0f;
  }
  const int solo = points[static_cast<std::size_t>(soloist)];
  int others = 0;
  for (int s = 0; s < 3; ++s) {
    if (s != soloist) others += points[static_cast<std::size_t>(s)];
  }
  v[179] = static_cast<float>(solo) / kPointScale;
  v[180] = static_cast<float>(others) / kPointScale;
  v[181] = static_cast<float>(trickPoints) / kPointScale;
  const int held = __builtin_popcount(hands[static_cast<std::size_t>(perspective)]);
  v[182] = static_cast<float>(held) / 7.0f;
  oneHot(v, 183, held, 8);
  // No rules are passed in, so the bands are those of a default GameRules, while PlayFeatures uses
  // the round's own.
  oneHot(v, 191, bandOf(solo, GameRules{}), 6);
}

std::vector<float> PlayFeatures::encode(const PlayContext& ctx, const Belief& belief, const Marks& marks) {
  std::vector<float> v(kPlayFeatureCount);
  write(v, ctx, belief, marks);
  return v;
}

void PlayFeatures::write(std::span<float> v, const PlayContext& ctx, const Belief& belief, const Marks& marks) {
  clear(v, kPlayFeatureCount);
  const CardMask hand = Belief::maskOf(ctx.hand);
  setMask(v, 0, hand);
  // The own hand is taken out, so a card sets an entry in the first block or in this one, not in
  // both.
  setMask(v, 24, belief.accountedFor & ~hand);
  for (Card c : ctx.legal) setCard(v, 48, c);
  const auto& plays = ctx.trick.plays;
  // The newest card comes first: with two cards on the table the led one is at 96, with one card
  // it is at 72.
  if (plays.size() >= 1) setCard(v, 72, plays[plays.size() - 1].card);
  if (plays.size() >= 2) setCard(v, 96, plays[plays.size() - 2].card);
  setMask(v, 120, belief.possible[static_cast<std::size_t>((ctx.seat + 1) % 3)]);
  setMask(v, 144, belief.possible[static_cast<std::size_t>((ctx.seat + 2) % 3)]);
  if (plays.empty()) {
    v[172] = 1.0f;
    v[177] = 1.0f;
  } else {
    oneHot(v, 168, groupIndex(plays[0].card), 4);
    // winner() is dereferenced unchecked, which relies on this branch having at least one card in
    // the trick.
    const PlayedCard win = *ctx.trick.winner();
    oneHot(v, 173, groupIndex(win.card), 4);
    if (ctx.seat != ctx.soloist && ctx.isPartner(win.seat)) v[182] = 1.0f;
  }
  oneHot(v, 178, static_cast<int>(plays.size()), 3);
  if (ctx.seat == ctx.soloist) {
    v[181] = 1.0f;
  } else {
    v[relative(ctx.soloist, ctx.seat) == 1 ? 183 : 184] = 1.0f;
  }
  const int solo = ctx.points[static_cast<std::size_t>(ctx.soloist)];
  int defenders = 0;
  for (int s = 0; s < 3; ++s) {
    if (s != ctx.soloist) defenders += ctx.points[static_cast<std::size_t>(s)];
  }
  v[185] = static_cast<float>(ctx.points[static_cast<std::size_t>(ctx.seat)]) / kPointScale;
  v[186] = static_cast<float>(solo) / kPointScale;
  v[187] = static_cast<float>(defenders) / kPointScale;
  v[188] = static_cast<float>(ctx.trick.points()) / kPointScale;
  const int held = static_cast<int>(ctx.hand.size());
  // Scaled by the round's own hand size, which must not be 0.
  v[189] = static_cast<float>(held) / static_cast<float>(ctx.rules.cardsPerHand);
  oneHot(v, 190, held, 8);
  for (int k = 0; k < 3; ++k) {
    oneHot(v, 198 + 12 * k, std::clamp(marks[static_cast<std::size_t>((ctx.seat + k) % 3)], 0, 11), 12);
  }
  oneHot(v, 234, bandOf(solo, ctx.rules), 6);
  v[240] = 1.0f;
}

}  // namespace tolvan
