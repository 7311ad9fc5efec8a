#include "computer_seats.h"

#include <algorithm>
#include <thread>

#include "ai/ai_seats.h"
#include "neural/master_seats.h"
#include "neural/neural_seat.h"
#include "neural/neural_service.h"
#include "server_log.h"

namespace tolvan::server {

std::unique_ptr<PlayerController> computerSeat(int aiSkill, PascalRandom& random, std::int64_t) {
  return controllerFor(aiDifficultyAt(aiSkill).value_or(AiDifficulty::easy), random);
}

SeatFactory computerSeats(std::shared_ptr<std::shared_ptr<NeuralService>> neural) {
  return [neural](int aiSkill, PascalRandom& random, std::int64_t seed) -> std::unique_ptr<PlayerController> {
    if (aiDifficultyAt(aiSkill) != AiDifficulty::master || !*neural || (*neural)->disposed()) {
      return computerSeat(aiSkill, random, seed);
    }
    // A card the workers cannot answer in time is Hard's, never a search on the loop.
    auto seat = std::make_unique<NeuralSeat>(PascalRandom(seed), *neural);
    seat->setFallback(controllerFor(AiDifficulty::hard, random));
    return seat;
  };
}

Task<> loadMasterModels(Executor& executor, ServerSettings settings,
                        std::shared_ptr<std::shared_ptr<NeuralService>> neural) {
  const std::string folder = settings.modelFolder.empty() ? shippedModelFolder() : settings.modelFolder;
  NeuralPoolOptions pool;
  pool.workers = settings.neuralWorkers > 0 ? settings.neuralWorkers
                                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  pool.maxWaiting = settings.neuralQueue > 0 ? settings.neuralQueue : 2 * static_cast<std::size_t>(pool.workers);
  pool.timeoutMs = settings.neuralTimeoutMs;
  Task<std::shared_ptr<NeuralService>> loading =
      NeuralService::load(executor, modelFolderReader(folder), nullptr, nullptr, pool);
  *neural = co_await std::move(loading);
  logLine(*neural ? "Master seats search with the neural models on " + std::to_string((*neural)->workerCount()) +
                        " workers"
                  : "neural models unavailable: Master seats play the classic opponent");
}

std::string neuralSummary(const NeuralService& service) {
  const NeuralStats& s = service.stats();
  return "neural: " + std::to_string(s.answered) + " cards from the workers, " + std::to_string(s.busy) +
         " refused as busy and " + std::to_string(s.timedOut) + " timed out (played by Hard), " +
         std::to_string(s.localSearches) + " searched on the network thread";
}

}  // namespace tolvan::server
