/*
 * Builds round starts and steps positions through play for the data generators. A deal goes
 * through roundStartWith, which settles the soloist's hand, put-back, points and leader, whether
 * the choices were random or master's. startPosition turns that into a Position, and context and
 * play then alternate card by card.
 */
#include "positions.h"

#include <algorithm>

#include "rules/deck.h"
#include "rules/hand_engine.h"
#include "rules/widow.h"

namespace tolvan::train {

namespace {

// Half the time three random cards, for variety, and otherwise a simple sensible choice. Needs at
// least three cards.
CardList choosePutBack(const CardList& ten, PascalRandom& random) {
  CardList pool = ten;
  CardList out;
  if (random.next(2) == 0) {
    for (int i = 0; i < 3; ++i) {
      auto it = pool.begin() + random.next(static_cast<int>(pool.size()));
      out.push_back(*it);
      pool.erase(it);
    }
    return out;
  }
  // Plain cards by points (they count for the soloist in the widow), then the lowest trumps.
  std::stable_sort(pool.begin(), pool.end(), [](Card a, Card b) {
    // With only two plain cards, worth 11 and 2 points, the put-back is the 11, the 2 and then the
    // lowest trump.
    if (isTrump(a) != isTrump(b)) return !isTrump(a);
    if (!isTrump(a)) return a.points() > b.points();
    return a.number() < b.number();
  });
  return CardList(pool.begin(), pool.begin() + 3);
}

}  // namespace

RoundStart roundStartWith(const Hands& dealtHands, const CardList& widow, bool take, const CardList& putBack) {
  RoundStart start;
  start.hands = dealtHands;
  start.widow = widow;
  start.soloist = Widow::owner(dealtHands, widow);
  start.dealt = dealtHands[static_cast<std::size_t>(start.soloist)];
  start.taken = take;
  CardList& hand = start.hands[static_cast<std::size_t>(start.soloist)];
  if (take) {
    for (Card c : widow) hand.push_back(c);
    // Each put-back card must be in the hand of ten, since erase needs a found position. The widow
    // is therefore added first.
    for (Card c : putBack) hand.erase(std::find(hand.begin(), hand.end(), c));
    start.putBack = putBack;
  } else {
    // A widow left untaken counts as put back, so its points go to the soloist on the same path.
    start.putBack = widow;
  }
  for (Card c : start.putBack) start.points[static_cast<std::size_t>(start.soloist)] += c.points();
  // Found from the hands after the exchange, which may have moved the highest diamond.
  start.leader = highestDiamondHolder(start.hands);
  return start;
}

RoundStart randomRoundStart(PascalRandom& random) {
  const Deal deal = Deal::next(random);
  const int owner = Widow::owner(deal.hands, deal.widow);
  // The widow is taken in three rounds out of four.
  const bool take = random.next(4) != 0;
  CardList ten = deal.hands[static_cast<std::size_t>(owner)];
  for (Card c : deal.widow) ten.push_back(c);
  const CardList putBack = take ? choosePutBack(ten, random) : CardList{};
  return roundStartWith(deal.hands, deal.widow, take, putBack);
}

void Position::play(int seat, Card card) {
  // The trick is completed on a copy, so it can be recorded whatever state.play does with its own.
  Trick before = state.trick;
  before.add(seat, card);
  state.play(seat, card);
  if (before.complete()) completed.push_back(before);
}

PlayContext Position::context() const {
  PlayContext ctx;
  ctx.seat = state.toPlay();
  ctx.hand = state.hands[static_cast<std::size_t>(ctx.seat)];
  ctx.trick = state.trick;
  ctx.completedTricks = completed;
  ctx.legal = state.legalFor(ctx.seat);
  ctx.soloist = state.soloist;
  ctx.points = state.points;
  // All three hands go along, not just that of the player to move.
  ctx.hands = state.hands;
  return ctx;
}

Position startPosition(const RoundStart& start) {
  Position p;
  p.state.hands = start.hands;
  p.state.trick = Trick{.leader = start.leader, .rules = GameRules{}, .plays = {}};
  p.state.points = start.points;
  p.state.soloist = start.soloist;
  return p;
}

}  // namespace tolvan::train
