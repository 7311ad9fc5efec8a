/*
 * Averages each legal card's value over sampled deals and picks the lowest, or takes the play
 * net's card when sampling yields nothing. For each card it must score, choose calls
 * _evaluateMove, which blends a classic play-out with an open-hand judgement reached through
 * _rollout or directly by _solve. Soloist totals become marks in _value, while _leafMarks asks the
 * world net instead. The feature buffers and the solver belong to the instance and are overwritten
 * as calls proceed, so calls on one instance must not overlap.
 */
#include "neural/search.h"

#include <cassert>
#include <limits>

#include "neural/classic_playout.h"
#include "neural/features.h"
#include "neural/outcome.h"

namespace tolvan {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

NeuralSearch::NeuralSearch(NeuralModel& model, GameRules rules, SearchLimits limits, Determinizer determinizer)
    : _model(model),
      _rules(rules),
      _limits(limits),
      _determinizer(determinizer),
      _worldFeatures(kWorldFeatureCount),
      _playFeatures(kPlayFeatureCount),
      _solver(limits.solverTieBreak) {}

SearchResult NeuralSearch::choose(const PlayContext& ctx, const Belief& belief, const Marks& marks) {
  // Step 1. The time budget.
  const bool bounded = _limits.budget != SearchLimits::kNoDeadline;
  // Adding kNoDeadline, the largest millisecond count, to the current time would overflow, so the
  // unbounded case gets its own end point.
  const auto deadline = bounded ? Clock::now() + _limits.budget : Clock::time_point::max();
  SearchResult result;
  // Step 2. A single legal card needs no search.
  if (ctx.legal.size() == 1) {
    result.card = ctx.legal[0];
    result.scores.push_back({ctx.legal[0], 0.0});
    return result;
  }
  // Step 3. Sample deals and score every legal card in each. The deadline is
  // looked at only between attempts.
  StaticVector<double, kDeckSize> total;
  for (std::size_t i = 0; i < ctx.legal.size(); ++i) total.push_back(0.0);
  // The first minWorlds attempts run even past the deadline, but maxWorlds caps the loop in every
  // case.
  while (result.attempts < _limits.maxWorlds &&
         (result.attempts < _limits.minWorlds || !bounded || Clock::now() < deadline)) {
    std::optional<Hands> deal;
    for (int tries = 0; tries < 8 && !deal; ++tries) deal = _determinizer.deal(belief);
    // Failed attempts count too, so a belief that cannot be dealt still ends the loop; averages
    // divide by samples, which leaves them out.
    ++result.attempts;
    if (!deal) continue;
    // Every card is scored in the same deal, so a lucky or unlucky deal does not favour one card
    // over another.
    for (std::size_t i = 0; i < ctx.legal.size(); ++i) total[i] += _evaluateMove(ctx, *deal, ctx.legal[i]);
    ++result.samples;
  }
  // Step 4. The best average, or the play net's card when no deal could be sampled.
  if (result.samples == 0) {
    result.card = policyPick(ctx, belief, marks);
    return result;
  }
  std::size_t best = 0;
  for (std::size_t i = 0; i < ctx.legal.size(); ++i) {
    result.scores.push_back({ctx.legal[i], total[i] / result.samples});
    // The strict comparison keeps the earliest card in legal order on a tie.
    if (result.scores[i].score < result.scores[best].score) best = i;
  }
  result.card = ctx.legal[best];
  return result;
}

Card NeuralSearch::policyPick(const PlayContext& ctx, const Belief& belief, const Marks& marks) {
  PlayFeatures::write(_playFeatures, ctx, belief, marks);
  const auto out = _model.play.evaluate(_playFeatures);
  Card best = ctx.legal[0];
  for (Card c : ctx.legal) {
    // Here the larger output wins, the reverse of the search's values, and card numbers start at 1
    // while outputs start at 0.
    if (out[static_cast<std::size_t>(c.number() - 1)] > out[static_cast<std::size_t>(best.number() - 1)]) best = c;
  }
  return best;
}

Trick NeuralSearch::_copyTrick(const Trick& trick) {
  Trick copy{.leader = trick.leader, .rules = GameRules{}, .plays = trick.plays};
  return copy;
}

double NeuralSearch::_evaluateMove(const PlayContext& ctx, const Hands& deal, Card card) {
  const double share = ctx.seat == ctx.soloist ? _limits.playoutSoloist : _limits.playoutDefence;
  // A share of 0 or 1 skips the half that would carry no weight. With a share of 0.25, a play-out
  // worth 2 and an open value of 4 give 0.25 * 2 + 0.75 * 4 = 3.5.
  if (share <= 0) return _openValue(ctx, deal, card);
  const double played = _playoutValue(ctx, deal, card);
  if (share >= 1) return played;
  return share * played + (1 - share) * _openValue(ctx, deal, card);
}

double NeuralSearch::_playoutValue(const PlayContext& ctx, const Hands& deal, Card card) {
  return _value(classicPlayout(ctx, deal, card), ctx.seat, ctx.soloist);
}

double NeuralSearch::_openValue(const PlayContext& ctx, const Hands& deal, Card card) {
  SearchState state{.hands = deal, .trick = _copyTrick(ctx.trick), .points = ctx.points, .soloist = ctx.soloist};
  state.play(ctx.seat, card);
  // The hand is counted after the card has left it: with exactCards at 3, a seat that held four
  // cards is solved at once, one that held five goes to the rollout.
  if (static_cast<int>(state.hands[static_cast<std::size_t>(ctx.seat)].size()) > _limits.exactCards) {
    return _rollout(state, ctx.seat);
  }
  return _solve(state, ctx.seat);
}

double NeuralSearch::_rollout(SearchState& state, int seat) {
  // Step 1. Finish the trick in progress, or play the whole next one.
  while (!state.isOver()) {
    const int p = state.toPlay();
    const CardList legal = state.legalFor(p);
    if (legal.empty()) break;
    state.play(p, _bestReply(state, p, legal));
    // SearchState::play empties a finished trick, so this stops after one trick at most, even when
    // the candidate card itself closed the previous one.
    if (state.trick.plays.empty()) break;
  }
  // Step 2. Judge the position: the final marks, the world net while many
  // cards remain, else the exact solver.
  if (state.isOver()) return _finalMarks(state, seat);
  // Counted again because the rollout may have played another card from this seat, bringing it
  // within the solver's reach.
  if (static_cast<int>(state.hands[static_cast<std::size_t>(seat)].size()) > _limits.exactCards) {
    return _leafMarks(state, seat);
  }
  return _solve(state, seat);
}

// Looks one card ahead only: each player takes the card whose resulting position is worth least to
// that player, not to the deciding seat.
Card NeuralSearch::_bestReply(const SearchState& state, int player, const CardList& legal) {
  if (legal.size() == 1) return legal[0];
  Card best = legal[0];
  double bestValue = std::numeric_limits<double>::infinity();
  for (Card c : legal) {
    SearchState copy = state;
    copy.play(player, c);
    const double v = copy.isOver() ? _finalMarks(copy, player) : _leafMarks(copy, player);
    if (v < bestValue) {
      bestValue = v;
      best = c;
    }
  }
  return best;
}

double NeuralSearch::_leafMarks(const SearchState& state, int seat) {
  StaticVector<Card, 3> trick;
  for (const PlayedCard& p : state.trick.plays) trick.push_back(p.card);
  WorldFeatures::write(_worldFeatures, state.masks(), state.points, seat, state.soloist,
                       std::span<const Card>(trick.data(), trick.size()));
  // Scaled to stand beside the marks from _value, since both kinds are added into the same totals.
  return 4.0 * _model.world.evaluate(_worldFeatures)[0];
}

// The marks less the tie-break; a sweep's points are the whole deck's.
double NeuralSearch::_value(int soloistPoints, int seat, int soloist) const {
  const bool isSoloist = seat == soloist;
  const int sidePoints = isSoloist ? soloistPoints : _rules.sweepPoints - soloistPoints;
  // The product is a double before the division, so nothing is truncated. With sweepPoints at 120,
  // a tie-break of 0.1 and 60 side points, 0.05 is taken off.
  return outcomeValue(soloistPoints, isSoloist) - _limits.pointsTieBreak * sidePoints / _rules.sweepPoints;
}

double NeuralSearch::_finalMarks(const SearchState& state, int seat) const {
  return _value(state.soloistPoints(), seat, state.soloist);
}

double NeuralSearch::_solve(const SearchState& state, int seat) {
  // finalSoloistPoints includes the points already taken and clears its memos first, so each call
  // starts afresh.
  return _value(_solver.finalSoloistPoints(state), seat, state.soloist);
}

}  // namespace tolvan
