// The Master strength in the app: its model files read from the asset store,
// the neural service loaded from them on its worker, and the seats that
// search with it. Without a service Master plays the classic seats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "async/executor.h"
#include "async/task.h"
#include "neural/neural_service.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

// A model file of the asset store by its name; none when it is not there.
std::optional<ModelBytes> readModelAsset(const std::string& name);

// Loads the models on the worker; none when a file is missing or damaged.
Task<std::shared_ptr<NeuralService>> loadMasterService(Executor& executor);

// The computer seats of a Master match dealt with seed.
using NeuralSeatFactory = std::function<std::unique_ptr<PlayerController>(int seat, PascalRandom& random)>;
NeuralSeatFactory masterSeatFactory(std::shared_ptr<NeuralService> service, std::int64_t seed);

}  // namespace tolvan
