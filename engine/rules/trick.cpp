#include "rules/trick.h"

namespace tolvan {

std::optional<Suit> Trick::ledGroup() const {
  if (plays.empty()) return std::nullopt;
  return group(plays.front().card);
}

std::optional<PlayedCard> Trick::winner() const {
  if (plays.empty()) return std::nullopt;
  bool anyTrump = false;
  for (const PlayedCard& p : plays) anyTrump = anyTrump || isTrump(p.card);
  const Suit led = group(plays.front().card);
  std::optional<PlayedCard> best;
  for (const PlayedCard& p : plays) {
    const bool candidate = anyTrump ? isTrump(p.card) : group(p.card) == led;
    if (candidate && (!best || p.card.number() > best->card.number())) best = p;
  }
  return best;
}

int Trick::points() const {
  int sum = 0;
  for (const PlayedCard& p : plays) sum += p.card.points();
  return sum;
}

CardList legalFollows(const CardList& hand, const Trick& trick, const GameRules& rules) {
  if (trick.plays.empty()) return hand;
  const Suit led = *trick.ledGroup();

  CardList following;
  for (Card c : hand) {
    if (group(c) == led) following.push_back(c);
  }
  if (following.empty()) {
    if (rules.mustTrumpWhenVoid) {
      for (Card c : hand) {
        if (isTrump(c)) following.push_back(c);
      }
    }
    if (following.empty()) following = hand;
  }
  if (!rules.mustBeat) return following;

  const Card win = trick.winner()->card;
  CardList beating;
  for (Card c : following) {
    const bool eligible = isTrump(c) || c.suit == led;
    const bool higher = c.number() > win.number();
    const bool plainOverPlain = isTrump(c) || !isTrump(win);
    if (eligible && higher && plainOverPlain) beating.push_back(c);
  }
  return beating.empty() ? following : beating;
}

}  // namespace tolvan
