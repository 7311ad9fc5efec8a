// The seats of the master strength: neural when the models loaded, the
// classic opponent otherwise, without a word to the user either way.
#pragma once

#include <cstdint>
#include <memory>

#include "neural/neural_service.h"
#include "neural/search.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

// A seat of a master table in the game: a NeuralSeat on the running service
// (its own generator seeded with the match seed), or the classic seat over the
// match's generator when no service loaded.
std::unique_ptr<PlayerController> masterSeat(const std::shared_ptr<NeuralService>& service, std::int64_t matchSeed,
                                             PascalRandom& random);

// The models shipped with this build, read once; none when a file is missing or damaged.
NeuralModel* shippedNeuralModel();

// A master seat for the tools: it searches on the calling thread with a fixed
// number of worlds and no deadline, so its play is deterministic.
std::unique_ptr<PlayerController> localMasterSeat(NeuralModel* model, std::int64_t seed, PascalRandom& random,
                                                  int worlds = 32);
// The same with the whole of the search's limits given (the arena's earlier searches).
std::unique_ptr<PlayerController> localMasterSeat(NeuralModel* model, std::int64_t seed, PascalRandom& random,
                                                  SearchLimits limits);

}  // namespace tolvan
