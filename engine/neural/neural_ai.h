// The decision logic of the master strength: the widow question and the
// put-back by the hand net over every choice, card play by the sampling search.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ai/belief.h"
#include "neural/model.h"
#include "neural/search.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

class NeuralAi {
 public:
  NeuralAi(NeuralModel& model, PascalRandom random, SearchLimits limits = {});

  bool takeWidow(const WidowContext& ctx);
  CardList discard(const DiscardContext& ctx);
  Card play(const PlayContext& ctx);

  // The put-back with the fewest expected marks, and those marks.
  std::pair<CardList, double> bestDiscard(const CardList& hand, const CardList& widow, int seat);

  Marks marks{};
  CardList discarded;
  std::optional<Belief> belief;

 private:
  // The expected marks of a holding (smaller is better).
  double _scoreHolding(const CardList& putBack, bool refused, const CardList& hand, int seat);
  NeuralSearch& _searchFor();

  NeuralModel& _model;
  GameRules _rules;
  SearchLimits _limits;
  PascalRandom _random;
  std::unique_ptr<NeuralSearch> _search;
  std::vector<float> _handFeatures;
};

}  // namespace tolvan
