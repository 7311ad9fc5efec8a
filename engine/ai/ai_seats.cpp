/*
 * Picks the seat's class by strength, settling the classic case first, so skill only separates
 * easy from normal.
 */
#include "ai/ai_seats.h"

#include "ai/binary_ai.h"
#include "ai/heuristic_ai.h"

namespace tolvan {

std::unique_ptr<PlayerController> controllerFor(AiDifficulty difficulty, PascalRandom&) {
  if (usesClassic(difficulty)) return std::make_unique<BinaryAi>();
  return std::make_unique<HeuristicAi>(skill(difficulty));
}

}  // namespace tolvan
