#include "ai/ai_seats.h"

#include "ai/binary_ai.h"
#include "ai/heuristic_ai.h"

namespace tolvan {

std::unique_ptr<PlayerController> controllerFor(AiDifficulty difficulty, PascalRandom& random) {
  if (usesClassic(difficulty)) return std::make_unique<BinaryAi>(random);
  return std::make_unique<HeuristicAi>(skill(difficulty));
}

}  // namespace tolvan
