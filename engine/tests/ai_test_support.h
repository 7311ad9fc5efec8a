// Contexts for the opponents' tests, built from card numbers, and a way to
// take a seat's answer at once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "async/manual_executor.h"
#include "rules/controller.h"
#include "test_support.h"

namespace tolvan::testing {

template <class T>
T answerOf(Task<T> task) {
  ManualExecutor executor;
  return runToEnd(executor, std::move(task));
}

// A play for seat: hand and the cards already in the trick, in order; the
// leader is worked out so that seat plays next. left and right are the hands
// of seat + 1 and seat + 2; withHands false builds a context without hands.
inline PlayContext playContext(int seat, int soloist, const std::vector<int>& hand,
                               const std::vector<int>& trick = {}, const std::vector<int>& left = {},
                               const std::vector<int>& right = {}, bool withHands = true,
                               const GameRules& rules = GameRules{}) {
  PlayContext c;
  c.seat = seat;
  c.soloist = soloist;
  for (int n : hand) c.hand.push_back(cardOf(n));
  const int leader = ((seat - static_cast<int>(trick.size())) % 3 + 3) % 3;
  c.trick = Trick{leader, rules, {}};
  for (std::size_t i = 0; i < trick.size(); ++i) c.trick.add((leader + static_cast<int>(i)) % 3, cardOf(trick[i]));
  c.legal = legalFollows(c.hand, c.trick, rules);
  c.rules = rules;
  if (withHands) {
    Hands hands;
    hands[static_cast<std::size_t>(seat)] = c.hand;
    for (int n : left) hands[static_cast<std::size_t>((seat + 1) % 3)].push_back(cardOf(n));
    for (int n : right) hands[static_cast<std::size_t>((seat + 2) % 3)].push_back(cardOf(n));
    c.hands = hands;
  }
  return c;
}

}  // namespace tolvan::testing
