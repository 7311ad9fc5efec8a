#include "computer_seats.h"

#include "ai/ai_seats.h"

namespace tolvan::server {

// Master plays the classic opponent here until its neural search runs on the
// server's worker pool; the lobby only lets 0..3 through.
std::unique_ptr<PlayerController> computerSeat(int aiSkill, PascalRandom& random) {
  return controllerFor(aiDifficultyAt(aiSkill).value_or(AiDifficulty::easy), random);
}

}  // namespace tolvan::server
