// The seat factory: the computer player of a strength (0 Easy .. 3 Master)
// for one seat of one match. Seats answer through Tasks, so Master, whose
// search runs on the neural worker pool, hands its answer back to the loop
// without ever blocking it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "async/executor.h"
#include "async/task.h"

#include "rules/controller.h"
#include "rules/match_engine.h"
#include "rules/rng.h"

#include "server_metrics.h"
#include "server_settings.h"

namespace tolvan {
class NeuralService;
}

namespace tolvan::server {

// seed is the match's seed (Master's own generator starts from it).
using SeatFactory =
    std::function<std::unique_ptr<PlayerController>(int aiSkill, PascalRandom& random, std::int64_t seed)>;

// Easy, Normal and Hard; Master plays the classic opponent here.
std::unique_ptr<PlayerController> computerSeat(int aiSkill, PascalRandom& random, std::int64_t seed);

// The same, with Master searching on neural's worker once *neural holds a
// running service (it is filled in when the models have loaded).
SeatFactory computerSeats(std::shared_ptr<std::shared_ptr<NeuralService>> neural);

// Loads the models of the settings' folder (empty: the ones shipped with the
// build) onto the pool of neural workers they size, and puts the running
// service in *neural; logs either way.
Task<> loadMasterModels(Executor& executor, ServerSettings settings,
                        std::shared_ptr<std::shared_ptr<NeuralService>> neural);

// One log line on what became of the Master seats' requests.
std::string neuralSummary(const NeuralService& service);
// The pool's figures for a metrics scrape.
void readMasterFigures(const NeuralService& service, ServerSnapshot& snapshot);

// How a seat's Master cards were chosen: by a full search, by the cheaper
// search of a busy pool, or by Hard; nothing for a seat of another strength.
struct MasterCards {
  int full = 0;
  int cheaper = 0;
  int hard = 0;
};
std::optional<MasterCards> masterCards(const PlayerController& seat);

}  // namespace tolvan::server
