/*
 * Plays with the real cards of all three seats in view, choosing by solving the rest of the round.
 * takeWidow weighs the best put-back against refusing and leaves that put-back for discard; play
 * then tries the legal cards one by one. Lines are compared by outcome value, lower being better,
 * and then by the soloist's points. _deal and _putBack belong to one round, so a seat object
 * serves a single deal.
 */
#include "oracle_seat.h"

#include <algorithm>
#include <cassert>

#include "neural/search_state.h"
#include "neural/solver.h"
#include "rules/hand_engine.h"
#include "rules/scoring.h"

namespace tolvan::cli {
bool OracleSeat::Line::betterThan(const Line& other, bool forSoloist) const {
  if (value != other.value) return value < other.value;
  // At equal value, soloist totals of 70 and 65 rank 70 first for the soloist and 65 first for a
  // defender. Identical lines are not better, so callers keep the one found first.
  return forSoloist ? soloistPoints > other.soloistPoints : soloistPoints < other.soloistPoints;
}

OracleSeat::Line OracleSeat::_solvedRound(const Hands& hands, int soloist, int soloistPoints) {
  SearchState state;
  state.hands = hands;
  // The leader is looked up in the hands passed in, after the exchange, so a put-back that
  // includes the highest diamond can move the lead.
  state.trick = Trick{.leader = highestDiamondHolder(hands), .rules = GameRules{}, .plays = {}};
  state.soloist = soloist;
  state.points[static_cast<std::size_t>(soloist)] = soloistPoints;
  // The solver counts only points still to come, so those the soloist starts with, from the
  // put-back or the refused widow, are added here.
  const int total = soloistPoints + _solver.soloPointsFromHere(state);
  return {outcomeValue(total, true), total};
}

// Every choice of three of the ten cards in lexicographic order; ties keep the earlier.
OracleSeat::Choice OracleSeat::_bestPutBack(const CardList& hand, const CardList& widow, int seat) {
  CardList all = hand;
  for (Card c : widow) all.push_back(c);
  Choice best{{all[0], all[1], all[2]}, {}};
  bool found = false;
  const int n = static_cast<int>(all.size());
  // i < j < k visits each choice once; ten cards make 120 of them, each solved as a full round.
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
        const Line line = _solvedRound(hands, seat, cardPoints(putBack));
        if (!found || line.betterThan(best.line, true)) best = {putBack, line};
        found = true;
      }
    }
  }
  return best;
}

Task<bool> OracleSeat::takeWidow(WidowContext context) {
  const Choice take = _bestPutBack(context.hand, context.widow, context.seat);
  const Line refuse = _solvedRound(_deal.hands, context.seat, cardPoints(context.widow));
  _putBack = take.putBack;
  // Refusing must be strictly better, so a complete tie takes the widow.
  co_return !refuse.betterThan(take.line, true);
}

Task<CardList> OracleSeat::discard(DiscardContext context) {
  // The search runs here only if takeWidow has not already stored its result.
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
  // The solver's choice (ExactSolver::bestCard) on the round's memo, ties
  // going to the line with more points for the seat's side.
  const int p = state.toPlay();
  const bool soloist = p == state.soloist;
  Card card = context.legal[0];
  Line best;
  bool found = false;
  for (Card c : state.legalFor(p)) {
    SearchState copy = state;
    copy.play(p, c);
    const int total = copy.soloistPoints() + _solver.soloPointsFromHere(copy);
    // The value is taken from the side of the seat to play, so lower is better for a defender too.
    const Line line{outcomeValue(total, soloist), total};
    if (!found || line.betterThan(best, soloist)) {
      best = line;
      card = c;
      found = true;
    }
  }
  // The candidates came from state.legalFor, so this checks that the rebuilt state agrees with the
  // engine's legal cards.
  assert(std::find(context.legal.begin(), context.legal.end(), card) != context.legal.end());
  co_return card;
}

}  // namespace tolvan::cli
