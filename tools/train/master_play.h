// Master playing all three seats of generated rounds, so training data can
// come from its own games: it makes the widow decision and put-back of the
// round start and chooses every card with a deterministic search.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "neural/neural_ai.h"
#include "positions.h"

namespace tolvan::train {

// The three model files of a folder; throws std::runtime_error when they do not load.
NeuralModel readModels(const std::string& folder);

class MasterPlay {
 public:
  MasterPlay(const std::string& modelFolder, int worlds);
  MasterPlay(const MasterPlay&) = delete;
  MasterPlay& operator=(const MasterPlay&) = delete;

  // Deals a round and lets its soloist decide; fresh seats for every round.
  RoundStart start(PascalRandom& random);
  Card play(const PlayContext& ctx) { return _seats[static_cast<std::size_t>(ctx.seat)]->play(ctx); }

 private:
  NeuralModel _model;
  SearchLimits _limits;
  std::array<std::unique_ptr<NeuralAi>, 3> _seats;
};

}  // namespace tolvan::train
