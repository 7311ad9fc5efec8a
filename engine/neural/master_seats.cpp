/*
 * Picks the controller for a master seat: a NeuralSeat when a service or model is at hand, else
 * the classic controller. The neural seat gets a generator of its own built from the seed; the
 * caller's random is handed on only in the classic case.
 */
#include "neural/master_seats.h"

#include "ai/ai_seats.h"
#include "neural/neural_seat.h"

namespace tolvan {

std::unique_ptr<PlayerController> masterSeat(const std::shared_ptr<NeuralService>& service, std::int64_t matchSeed,
                                             PascalRandom& random) {
  // A service already disposed is treated like none at all.
  if (!service || service->disposed()) return controllerFor(AiDifficulty::master, random);
  return std::make_unique<NeuralSeat>(PascalRandom(matchSeed), service);
}

NeuralModel* shippedNeuralModel() {
  // Loaded on the first call and kept, failure included. Catching everything inside the
  // initializer matters: an exception leaving it would make the next call load again.
  static std::optional<NeuralModel> model = [] {
    const AssetReader read = modelFolderReader(shippedModelFolder());
    try {
      return NeuralModel::tryFromBytes(read("assets/models/hand.bin"), read("assets/models/play.bin"),
                                       read("assets/models/world.bin"));
    } catch (...) {
      return std::optional<NeuralModel>();
    }
  }();
  return model ? &*model : nullptr;
}

std::unique_ptr<PlayerController> localMasterSeat(NeuralModel* model, std::int64_t seed, PascalRandom& random,
                                                  int worlds) {
  return localMasterSeat(model, seed, random, SearchLimits{.budget = SearchLimits::kNoDeadline, .maxWorlds = worlds});
}

std::unique_ptr<PlayerController> localMasterSeat(NeuralModel* model, std::int64_t seed, PascalRandom& random,
                                                  SearchLimits limits) {
  if (!model) return controllerFor(AiDifficulty::master, random);
  return std::make_unique<NeuralSeat>(PascalRandom(seed), *model, limits);
}

}  // namespace tolvan
