// Who beats whom, a trick in progress or finished with its winner and points,
// and the cards a hand may play to it under the table's two agreements.
#pragma once

#include <optional>

#include "rules/card.h"
#include "rules/rules.h"

namespace tolvan {

// Whether card, played to a trick led in group led whose winner so far is
// winning, takes the trick: a trump beats a lower trump or any plain card, a
// plain card beats only a lower plain card of the led suit.
constexpr bool beats(Card card, Card winning, Suit led) {
  if (isTrump(card)) return card.number() > winning.number();
  return card.suit == led && !isTrump(winning) && card.number() > winning.number();
}

struct PlayedCard {
  int seat = 0;
  Card card;
  friend bool operator==(const PlayedCard&, const PlayedCard&) = default;
};

struct Trick {
  int leader = 0;
  GameRules rules;
  StaticVector<PlayedCard, 3> plays;

  void add(int seat, Card card) { plays.push_back({seat, card}); }
  bool complete() const { return plays.size() == 3; }
  std::optional<Suit> ledGroup() const;
  std::optional<PlayedCard> winner() const;
  int points() const;

  friend bool operator==(const Trick&, const Trick&) = default;
};

// The cards of hand that may be played to trick, in hand order. Reads only
// mustBeat and mustTrumpWhenVoid of the rules.
CardList legalFollows(const CardList& hand, const Trick& trick, const GameRules& rules);

// Why a card of the hand may not be played to the trick: the step of the legal
// cards that left it out.
enum class PlayRefusal { followTrumps, followSuit, trump, beat };

// The reason card is not among legalFollows(hand, trick, rules), or none when
// it is. card must be in hand.
std::optional<PlayRefusal> playRefusal(const CardList& hand, const Trick& trick, const GameRules& rules, Card card);

}  // namespace tolvan
