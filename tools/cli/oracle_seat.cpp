#include "oracle_seat.h"

#include <algorithm>
#include <cassert>

#include "neural/search_state.h"
#include "neural/solver.h"
#include "rules/hand_engine.h"
#include "rules/scoring.h"

namespace tolvan::cli {
namespace {

int pointsOf(const CardList& cards) {
  int points = 0;
  for (Card c : cards) points += c.points();
  return points;
}

}  // namespace

int OracleSeat::_solvedRoundValue(const Hands& hands, int soloist, int soloistPoints) {
  SearchState state;
  state.hands = hands;
  state.trick = Trick{.leader = highestDiamondHolder(hands), .rules = GameRules{}, .plays = {}};
  state.soloist = soloist;
  state.points[static_cast<std::size_t>(soloist)] = soloistPoints;
  return outcomeValue(soloistPoints + _solver.soloPointsFromHere(state), true);
}

// Every choice of three of the ten cards in lexicographic order; ties keep the earlier.
OracleSeat::Choice OracleSeat::_bestPutBack(const CardList& hand, const CardList& widow, int seat) {
  CardList all = hand;
  for (Card c : widow) all.push_back(c);
  Choice best{{all[0], all[1], all[2]}, 0};
  bool found = false;
  const int n = static_cast<int>(all.size());
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      for (int k = j + 1; k < n; ++k) {
        Hands hands = _deal.hands;
        CardList& rest = hands[static_cast<std::size_t>(seat)];
        rest.clear();
        for (int m = 0; m < n; ++m) {
          if (m != i && m != j && m != k) rest.push_back(all[static_cast<std::size_t>(m)]);
        }
        const CardList putBack = {all[static_cast<std::size_t>(i)], all[static_cast<std::size_t>(j)],
                                  all[static_cast<std::size_t>(k)]};
        const int value = _solvedRoundValue(hands, seat, pointsOf(putBack));
        if (!found || value < best.value) best = {putBack, value};
        found = true;
      }
    }
  }
  return best;
}

Task<bool> OracleSeat::takeWidow(WidowContext context) {
  const Choice take = _bestPutBack(context.hand, context.widow, context.seat);
  const int refuse = _solvedRoundValue(_deal.hands, context.seat, pointsOf(context.widow));
  _putBack = take.putBack;
  co_return !(refuse < take.value);
}

Task<CardList> OracleSeat::discard(DiscardContext context) {
  if (!_putBack) _putBack = _bestPutBack(context.dealtHand, context.widow, context.seat).putBack;
  co_return *_putBack;
}

Task<Card> OracleSeat::play(PlayContext context) {
  if (context.legal.size() == 1 || !context.hands) co_return context.legal[0];
  SearchState state;
  state.hands = *context.hands;
  state.trick = context.trick;
  state.points = context.points;
  state.soloist = context.soloist;
  // The solver's choice (ExactSolver::bestCard) on the round's memo.
  const int p = state.toPlay();
  Card card = context.legal[0];
  int best = 0;
  bool found = false;
  for (Card c : state.legalFor(p)) {
    SearchState copy = state;
    copy.play(p, c);
    const int v = outcomeValue(copy.soloistPoints() + _solver.soloPointsFromHere(copy), p == state.soloist);
    if (!found || v < best) {
      best = v;
      card = c;
      found = true;
    }
  }
  assert(std::find(context.legal.begin(), context.legal.end(), card) != context.legal.end());
  co_return card;
}

}  // namespace tolvan::cli
