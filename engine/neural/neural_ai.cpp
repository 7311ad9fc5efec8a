/*
 * Decides by scoring: the hand net rates every way to hold the cards, and the search picks the
 * card to play. State carries over between calls: takeWidow stores the marks and clears the last
 * put-back, discard records the new one, and play builds its belief from it, so the calls follow
 * the order of a round.
 */
#include "neural/neural_ai.h"

#include <cmath>
#include <limits>

#include "neural/features.h"
#include "neural/outcome.h"

namespace tolvan {

// The model is kept by reference and must outlive this object.
NeuralAi::NeuralAi(NeuralModel& model, PascalRandom random, SearchLimits limits)
    : _model(model), _limits(limits), _random(random), _handFeatures(kHandFeatureCount) {}

// Weights each band's value by its probability and adds them up. The feature buffer is shared by
// all calls, so two scorings must not overlap.
double NeuralAi::_scoreHolding(const CardList& putBack, bool refused, const CardList& hand, int seat) {
  HandFeatures::write(_handFeatures, putBack, refused, hand, marks, seat);
  const auto outputs = _model.hand.evaluate(_handFeatures);
  const auto bands = _model.hand.bandProbabilities(outputs);
  double value = 0;
  for (int b = 0; b < 6; ++b) value += bands[static_cast<std::size_t>(b)] * kHandBandValues[b];
  return value;
}

std::pair<CardList, double> NeuralAi::bestDiscard(const CardList& hand, const CardList& widow, int seat) {
  CardList all = hand;
  for (Card c : widow) all.push_back(c);
  // With fewer than three cards the loops never score anything, and these cards are returned with
  // an infinite score.
  CardList best(all.begin(), all.begin() + std::min<std::size_t>(3, all.size()));
  double bestScore = std::numeric_limits<double>::infinity();
  const std::size_t n = all.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      for (std::size_t k = j + 1; k < n; ++k) {
        CardList rest;
        for (std::size_t m = 0; m < n; ++m) {
          if (m != i && m != j && m != k) rest.push_back(all[m]);
        }
        const CardList putBack = {all[i], all[j], all[k]};
        const double s = _scoreHolding(putBack, false, rest, seat);
        // Strictly less: the earliest of equal put-backs stays, and a score that is not a number
        // never wins.
        if (s < bestScore) {
          bestScore = s;
          best = putBack;
        }
      }
    }
  }
  return {best, bestScore};
}

bool NeuralAi::takeWidow(const WidowContext& ctx) {
  marks = ctx.marks;
  discarded.clear();
  const double c = bestDiscard(ctx.hand, ctx.widow, ctx.seat).second;
  const double h = _scoreHolding({}, true, ctx.hand, ctx.seat);
  // A value that is not a number refuses.
  if (std::isnan(c) || std::isnan(h)) return false;
  // A tie takes the widow. If no put-back got a usable score, c is infinite and any finite h
  // refuses.
  return !(h < c);
}

CardList NeuralAi::discard(const DiscardContext& ctx) {
  const auto perHand = static_cast<std::size_t>(ctx.rules.cardsPerHand);
  CardList dealt = ctx.dealtHand;
  CardList widow = ctx.widow;
  // Without a recorded deal, the first cardsPerHand cards count as dealt and the rest as the
  // widow.
  if (dealt.empty()) dealt = CardList(ctx.hand.begin(), ctx.hand.begin() + std::min(perHand, ctx.hand.size()));
  if (widow.empty() && ctx.hand.size() > perHand) widow = CardList(ctx.hand.begin() + perHand, ctx.hand.end());
  discarded = bestDiscard(dealt, widow, ctx.seat).first;
  return discarded;
}

Card NeuralAi::play(const PlayContext& ctx) {
  // Set before the shortcut below, so belief is current even for a forced card.
  belief = Belief::forContext(ctx, discarded);
  if (ctx.legal.size() == 1) return ctx.legal[0];
  return _searchFor().choose(ctx, *belief, marks).card;
}

NeuralSearch& NeuralAi::_searchFor() {
  if (!_search) _search = std::make_unique<NeuralSearch>(_model, GameRules{}, _limits, Determinizer(_random));
  return *_search;
}

}  // namespace tolvan
