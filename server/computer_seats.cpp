#include "computer_seats.h"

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
    if (aiDifficultyAt(aiSkill) == AiDifficulty::master && *neural) return masterSeat(*neural, seed, random);
    return computerSeat(aiSkill, random, seed);
  };
}

Task<> loadMasterModels(Executor& executor, std::string folder,
                        std::shared_ptr<std::shared_ptr<NeuralService>> neural) {
  if (folder.empty()) folder = shippedModelFolder();
  Task<std::shared_ptr<NeuralService>> loading = NeuralService::load(executor, modelFolderReader(folder));
  *neural = co_await std::move(loading);
  logLine(*neural ? "Master seats search with the neural models"
                  : "neural models unavailable: Master seats play the classic opponent");
}

void tellMarks(PlayerController& seat, const Marks& marks) {
  if (auto* neural = dynamic_cast<NeuralSeat*>(&seat)) neural->setMarks(marks);
}

}  // namespace tolvan::server
