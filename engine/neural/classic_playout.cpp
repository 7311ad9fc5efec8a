#include "neural/classic_playout.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "ai/binary_ai.h"

namespace tolvan {

namespace {

constexpr int kSixOfClubs = 24;

// The seats that have seen the six of clubs in play: the one that played it
// and those that played after it to its trick.
std::array<bool, 3> sixSeen(const PlayContext& ctx) {
  std::array<bool, 3> seen{};
  const auto look = [&seen](const Trick& t) {
    bool played = false;
    for (const PlayedCard& p : t.plays) {
      played = played || p.card.number() == kSixOfClubs;
      if (played) seen[static_cast<std::size_t>(p.seat)] = true;
    }
  };
  for (const Trick& t : ctx.completedTricks) look(t);
  look(ctx.trick);
  return seen;
}

}  // namespace

int classicPlayout(const PlayContext& ctx, const Hands& deal, Card card) {
  // Step 1. The seats, as they stand after this round's tricks so far: the
  // soloist knows the cards out of play.
  CardMask inPlay = cardMask(deal[0]) | cardMask(deal[1]) | cardMask(deal[2]);
  for (const Trick& t : ctx.completedTricks) {
    for (const PlayedCard& p : t.plays) inPlay |= cardBit(p.card);
  }
  for (const PlayedCard& p : ctx.trick.plays) inPlay |= cardBit(p.card);
  const std::array<bool, 3> six = sixSeen(ctx);
  std::array<BinaryAi, 3> seats;
  for (std::size_t s = 0; s < 3; ++s) {
    seats[s] = BinaryAi(static_cast<int>(s) == ctx.soloist ? cardsIn(kFullDeck & ~inPlay) : CardList{}, six[s]);
  }
  // Step 2. Play the card, then every card to the end as the round engine would ask for it.
  Hands hands = deal;
  Trick trick = ctx.trick;
  StaticVector<Trick, 8> completed = ctx.completedTricks;
  SeatPoints points = ctx.points;
  int seat = ctx.seat;
  Card next = card;
  for (;;) {
    CardList& hand = hands[static_cast<std::size_t>(seat)];
    auto* held = std::find(hand.begin(), hand.end(), next);
    assert(held != hand.end());
    hand.erase(held);
    trick.add(seat, next);
    if (trick.complete()) {
      const PlayedCard winner = *trick.winner();
      points[static_cast<std::size_t>(winner.seat)] += trick.points();
      completed.push_back(trick);
      trick = Trick{winner.seat, ctx.rules, {}};
      seat = winner.seat;
    } else {
      seat = (seat + 1) % 3;
    }
    const CardList& mine = hands[static_cast<std::size_t>(seat)];
    if (mine.empty()) break;
    const CardList legal = trick.plays.empty() ? mine : legalFollows(mine, trick, ctx.rules);
    const PlayContext asked{seat, mine, trick, completed, legal, ctx.soloist, points, ctx.rules, std::nullopt};
    next = seats[static_cast<std::size_t>(seat)].playAnswer(asked);
  }
  return points[static_cast<std::size_t>(ctx.soloist)];
}

}  // namespace tolvan
