/*
 * Answers the widow, put-back and play questions with fixed rules on the cards in the context. The
 * three coroutines at the end await nothing and only wrap the plain answer functions, which can
 * also be called directly. A play depends first on whether the trick is empty, then on who is
 * winning it, and only then on the skill.
 */
#include "ai/heuristic_ai.h"

#include <algorithm>
#include <cassert>

namespace tolvan {

int HeuristicAi::_trumpCount(const CardList& cards) {
  return static_cast<int>(std::count_if(cards.begin(), cards.end(), [](Card c) { return isTrump(c); }));
}

int HeuristicAi::handStrength(const CardList& cards) {
  int strength = 0;
  for (Card c : cards) {
    if (isTrump(c)) strength += c.number() - 8;
    // The halving is done per card, so two cards of 3 points add 1 each, not 3 together.
    strength += c.points() / 2;
  }
  return strength;
}

Card HeuristicAi::_lowest(const CardList& cards) {
  assert(!cards.empty());
  return *std::min_element(cards.begin(), cards.end(), [](Card a, Card b) { return a.number() < b.number(); });
}

Card HeuristicAi::_highest(const CardList& cards) {
  assert(!cards.empty());
  return *std::max_element(cards.begin(), cards.end(), [](Card a, Card b) { return a.number() < b.number(); });
}

Card HeuristicAi::_highestPoints(const CardList& cards) {
  assert(!cards.empty());
  Card best = cards.front();
  for (Card c : cards) {
    if (c.points() > best.points()) best = c;
  }
  return best;
}

CardList cheapestCards(const CardList& hand, int count) {
  CardList sorted = hand;
  std::stable_sort(sorted.begin(), sorted.end(), [](Card a, Card b) {
    if (isTrump(a) != isTrump(b)) return !isTrump(a);
    if (a.points() != b.points()) return a.points() < b.points();
    return a.number() < b.number();
  });
  // A count above the hand size returns the whole hand; count must not be negative.
  const int n = std::min(count, static_cast<int>(sorted.size()));
  return CardList(sorted.begin(), sorted.begin() + n);
}

// The owner sees the widow before answering, so the ten cards are judged together.
bool HeuristicAi::widowAnswer(const WidowContext& context) {
  CardList cards = context.hand;
  for (Card c : context.widow) cards.push_back(c);
  // Declines only when both limits are missed: five trumps are enough at any strength, and four
  // trumps still take the widow at strength 60.
  return !(_trumpCount(cards) < 5 && handStrength(cards) < 60);
}

CardList HeuristicAi::discardAnswer(const DiscardContext& context) {
  return cheapestCards(context.hand, context.rules.widowSize);
}

Card HeuristicAi::playAnswer(const PlayContext& context) const {
  const CardList& legal = context.legal;
  assert(!legal.empty());
  if (legal.size() == 1) return legal.front();
  const bool soloist = context.seat == context.soloist;

  if (!context.trick.plays.empty()) {
    // The trick has a card by now, which the unchecked dereferences of winner() and ledGroup()
    // depend on.
    const PlayedCard w = *context.trick.winner();
    if (context.isPartner(w.seat)) {
      CardList pointed;
      for (Card c : legal) {
        if (c.points() > 0) pointed.push_back(c);
      }
      return pointed.empty() ? _lowest(legal) : _highestPoints(pointed);
    }
    if (_skill >= 1) {
      const Suit led = *context.trick.ledGroup();
      CardList beaters;
      for (Card c : legal) {
        if (beats(c, w.card, led)) beaters.push_back(c);
      }
      // A defender spends a beater only on a trick of at least 4 points, while the soloist does so
      // at any value. Otherwise the lowest legal card is played.
      if (!beaters.empty() && (context.trick.points() >= 4 || soloist)) return _lowest(beaters);
    }
    return _lowest(legal);
  }

  if (soloist && _skill >= 1) {
    CardList trumps;
    for (Card c : legal) {
      if (isTrump(c)) trumps.push_back(c);
    }
    if (!trumps.empty()) return _highest(trumps);
  }
  return _lowest(legal);
}

Task<bool> HeuristicAi::takeWidow(WidowContext context) { co_return widowAnswer(context); }

Task<CardList> HeuristicAi::discard(DiscardContext context) { co_return discardAnswer(context); }

// The context is copied into the coroutine frame, but _skill is read through this, so the seat
// must outlive the task.
Task<Card> HeuristicAi::play(PlayContext context) { co_return playAnswer(context); }

}  // namespace tolvan
