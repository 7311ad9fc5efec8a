#include "rules/trick.h"

#include <algorithm>
#include <cassert>

namespace tolvan {

std::optional<Suit> Trick::ledGroup() const {
  if (plays.empty()) return std::nullopt;
  return group(plays.front().card);
}

std::optional<PlayedCard> Trick::winner() const {
  if (plays.empty()) return std::nullopt;
  const Suit led = group(plays.front().card);
  PlayedCard best = plays.front();
  for (const PlayedCard& p : plays) {
    if (beats(p.card, best.card, led)) best = p;
  }
  return best;
}

int Trick::points() const {
  int sum = 0;
  for (const PlayedCard& p : plays) sum += p.card.points();
  return sum;
}

namespace {

// The two steps of the legal cards: the cards that follow (the led group, or
// for a void hand its trumps or everything), then the beating ones among them.
struct FollowSteps {
  CardList following;
  bool followsLed = false;  // following holds the led group's cards
  CardList beating;         // filled only with mustBeat on
};

FollowSteps followSteps(const CardList& hand, const Trick& trick, const GameRules& rules) {
  FollowSteps steps;
  const Suit led = *trick.ledGroup();
  for (Card c : hand) {
    if (group(c) == led) steps.following.push_back(c);
  }
  steps.followsLed = !steps.following.empty();
  if (steps.following.empty()) {
    if (rules.mustTrumpWhenVoid) {
      for (Card c : hand) {
        if (isTrump(c)) steps.following.push_back(c);
      }
    }
    if (steps.following.empty()) steps.following = hand;
  }
  if (!rules.mustBeat) return steps;

  const Card win = trick.winner()->card;
  for (Card c : steps.following) {
    if (beats(c, win, led)) steps.beating.push_back(c);
  }
  return steps;
}

bool holds(const CardList& cards, Card card) { return std::find(cards.begin(), cards.end(), card) != cards.end(); }

}  // namespace

CardList legalFollows(const CardList& hand, const Trick& trick, const GameRules& rules) {
  if (trick.plays.empty()) return hand;
  FollowSteps steps = followSteps(hand, trick, rules);
  return steps.beating.empty() ? steps.following : steps.beating;
}

std::optional<PlayRefusal> playRefusal(const CardList& hand, const Trick& trick, const GameRules& rules, Card card) {
  assert(holds(hand, card));
  if (trick.plays.empty()) return std::nullopt;
  const FollowSteps steps = followSteps(hand, trick, rules);
  if (!holds(steps.following, card)) {
    if (!steps.followsLed) return PlayRefusal::trump;
    return *trick.ledGroup() == Suit::clubs ? PlayRefusal::followTrumps : PlayRefusal::followSuit;
  }
  if (!steps.beating.empty() && !holds(steps.beating, card)) return PlayRefusal::beat;
  return std::nullopt;
}

}  // namespace tolvan
