#include "ai/binary_ai.h"

#include <algorithm>

#include "ai/heuristic_ai.h"

namespace tolvan {

Task<bool> BinaryAi::takeWidow(WidowContext) { co_return true; }

Task<CardList> BinaryAi::discard(DiscardContext context) { co_return discardAnswer(context); }

Task<Card> BinaryAi::play(PlayContext context) { co_return playAnswer(context); }

CardList BinaryAi::discardAnswer(const DiscardContext& context) {
  return cheapestCards(context.hand, context.rules.widowSize);
}

// Until the strategies are in, every play is the random legal card.
Card BinaryAi::playAnswer(const PlayContext& context) {
  StaticVector<int, kDeckSize> legal;
  for (Card c : context.legal) legal.push_back(c.number());
  std::sort(legal.begin(), legal.end());
  const int answer = legal[static_cast<std::size_t>(_random.next(static_cast<int>(legal.size())))];
  if (answer == 24) _sixGone = true;
  for (const PlayedCard& p : context.trick.plays) {
    if (p.card.number() == 24) _sixGone = true;
  }
  return cardOf(answer);
}

}  // namespace tolvan
