#include "neural/classic_playout.h"

#include <algorithm>
#include <array>

#include "ai/binary_ai.h"

namespace tolvan {

namespace {

constexpr int kSixOfClubs = 24;

bool sixPlayed(const PlayContext& ctx) {
  const auto inTrick = [](const Trick& t) {
    return std::any_of(t.plays.begin(), t.plays.end(), [](const PlayedCard& p) { return p.card.number() == kSixOfClubs; });
  };
  return inTrick(ctx.trick) || std::any_of(ctx.completedTricks.begin(), ctx.completedTricks.end(), inTrick);
}

}  // namespace

int classicPlayout(const PlayContext& ctx, const Hands& deal, Card card, const PlayoutOverride& override) {
  // Step 1. The seats: the soloist knows the cards out of play; the six of
  // clubs counts as seen once it was played this round.
  CardMask inPlay = cardMask(deal[0]) | cardMask(deal[1]) | cardMask(deal[2]);
  for (const Trick& t : ctx.completedTricks) {
    for (const PlayedCard& p : t.plays) inPlay |= cardBit(p.card);
  }
  for (const PlayedCard& p : ctx.trick.plays) inPlay |= cardBit(p.card);
  const bool six = sixPlayed(ctx);
  std::array<BinaryAi, 3> seats;
  for (int s = 0; s < 3; ++s) {
    seats[static_cast<std::size_t>(s)] = BinaryAi(s == ctx.soloist ? cardsIn(kFullDeck & ~inPlay) : CardList{}, six);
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
    hand.erase(std::find(hand.begin(), hand.end(), next));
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
    std::optional<Card> chosen;
    if (seat == ctx.seat && override) chosen = override(asked, hands);
    next = chosen ? *chosen : seats[static_cast<std::size_t>(seat)].playAnswer(asked);
  }
  return points[static_cast<std::size_t>(ctx.soloist)];
}

}  // namespace tolvan
