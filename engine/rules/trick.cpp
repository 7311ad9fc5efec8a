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

// The first step alone: the led group's cards, or for a void hand its trumps
// or everything; followsLed tells which.
CardList followingCards(const CardList& hand, Suit led, const GameRules& rules, bool& followsLed) {
  CardList following;
  for (Card c : hand) {
    if (group(c) == led) following.push_back(c);
  }
  followsLed = !following.empty();
  if (following.empty()) {
    if (rules.mustTrumpWhenVoid) {
      for (Card c : hand) {
        if (isTrump(c)) following.push_back(c);
      }
    }
    if (following.empty()) return hand;
  }
  return following;
}

FollowSteps followSteps(const CardList& hand, const Trick& trick, const GameRules& rules) {
  FollowSteps steps;
  const Suit led = *trick.ledGroup();
  steps.following = followingCards(hand, led, rules, steps.followsLed);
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
  // Without the beating step the first step's cards are the answer; the
  // exact solver asks this at nearly every position it meets.
  if (!rules.mustBeat) {
    bool followsLed = false;
    return followingCards(hand, *trick.ledGroup(), rules, followsLed);
  }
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
