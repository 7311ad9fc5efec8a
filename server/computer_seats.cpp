#include "computer_seats.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "ai/ai_seats.h"
#include "neural/master_seats.h"
#include "neural/neural_seat.h"
#include "neural/neural_service.h"
#include "server_log.h"

namespace tolvan::server {

namespace {
// A quarter of a full search's worlds: about 0.03 marks a seat-round weaker
// than 32 worlds in the arena, and still far above Hard.
constexpr int kCheaperSearchWorlds = 8;

// The cores this process may run on. A server pinned to a few cores (taskset,
// a container's cpuset) sizes its pool, and so what it admits, by those, not by
// every core of the machine.
int usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
}  // namespace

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
  pool.workers = settings.neuralWorkers > 0 ? settings.neuralWorkers : usableCores();
  pool.maxWaiting = settings.neuralQueue;
  pool.timeoutMs = settings.neuralTimeoutMs;
  // A card that would wait an eighth of its time searches fewer worlds; one
  // that would wait half of it is Hard's.
  pool.cheapWorlds = kCheaperSearchWorlds;
  pool.cheapAfterMs = settings.neuralTimeoutMs / 8;
  pool.maxWaitMs = settings.neuralTimeoutMs / 2;
  Task<std::shared_ptr<NeuralService>> loading =
      NeuralService::load(executor, modelFolderReader(folder), nullptr, nullptr, pool);
  *neural = co_await std::move(loading);
  logLine(*neural ? "Master seats search with the neural models on " + std::to_string((*neural)->workerCount()) +
                        " workers"
                  : "neural models unavailable: Master seats play the classic opponent");
}

std::string neuralSummary(const NeuralService& service) {
  const NeuralStats& s = service.stats();
  char searchMs[32];
  std::snprintf(searchMs, sizeof searchMs, "%.2f", s.searchMs);
  return "neural: " + std::to_string(s.asked) + " Master cards: " + std::to_string(s.answered - s.cheap) +
         " by a full search, " + std::to_string(s.cheap) + " by a cheaper search, " +
         std::to_string(s.asked - s.answered) + " by Hard (" + std::to_string(s.busy) + " refused as busy, " +
         std::to_string(s.timedOut) + " timed out), " + std::to_string(s.localSearches) +
         " searched on the network thread; a full search takes " + searchMs + " ms";
}

void readMasterFigures(const NeuralService& service, ServerSnapshot& snapshot) {
  const NeuralStats& s = service.stats();
  snapshot.masterAsked = s.asked;
  snapshot.masterAnswered = s.answered;
  snapshot.masterCheap = s.cheap;
  snapshot.masterBusy = s.busy;
  snapshot.masterTimedOut = s.timedOut;
  snapshot.masterSearchMs = s.searchMs;
  snapshot.masterQueue = service.pendingCount();
}

std::optional<MasterCards> masterCards(const PlayerController& seat) {
  const auto* master = dynamic_cast<const NeuralSeat*>(&seat);
  if (!master) return std::nullopt;
  const NeuralSeat::Cards& c = master->cards();
  return MasterCards{c.full, c.cheaper, c.fallback};
}

}  // namespace tolvan::server
