// What the other seats' plays say about a sampled deal. Each card that one of
// the two other seats played this round is replayed from that seat's own view
// in the deal (its hand then, its belief then) and scored by the play net's
// preference among the cards it could have played; the sum of those log
// probabilities weighs the deal against the other samples. The determinizer
// deals uniformly among the hands the voids allow; these weights make a deal
// in which the partner's and the opponent's choices look natural count more.
#pragma once

#include <vector>

#include "ai/belief.h"
#include "neural/model.h"
#include "rules/controller.h"

namespace tolvan {

class PlayInference {
 public:
  explicit PlayInference(NeuralModel& model);

  // The log probability, under the play net, of every card the two other seats
  // played so far in ctx's round, had deal been the hands they hold now. A card
  // the deal would not have let them play counts kImpossible.
  double logLikelihood(const PlayContext& ctx, const Hands& deal, const Marks& marks);

  static constexpr double kImpossible = -20.0;

 private:
  NeuralModel& _model;
  std::vector<float> _features;
};

// How well weighted sampled deals place the cards a seat cannot see: for every
// such card, whether the seat (or the undealt cards) most often holding it in
// the deals is its real place, and the weight the deals give to that place.
struct HolderTally {
  long cards = 0;
  double topHits = 0;         // ties share the hit
  double realProbability = 0;

  void add(const HolderTally& other) {
    cards += other.cards;
    topHits += other.topHits;
    realProbability += other.realProbability;
  }
  double accuracy() const { return cards == 0 ? 0 : topHits / static_cast<double>(cards); }
  double meanProbability() const { return cards == 0 ? 0 : realProbability / static_cast<double>(cards); }
};

// The tally for one position of seat `seat` whose hidden cards are `unknown`,
// given the real hands and a set of sampled deals with their weights.
HolderTally tallyHolders(int seat, CardMask unknown, const Hands& real, const std::vector<Hands>& deals,
                         const std::vector<double>& weights);

}  // namespace tolvan
