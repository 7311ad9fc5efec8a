// The computer seat for a strength, as a match makes it: every seat of one
// match shares the match's generator, and a seat lives for the whole match.
#pragma once

#include <memory>

#include "ai/ai_difficulty.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

// A classic seat (BinaryAi over random) when the strength uses the classic
// opponent, otherwise a HeuristicAi of the strength's skill. Master reaches
// the classic seat here; a neural seat is made elsewhere, by its own factory.
std::unique_ptr<PlayerController> controllerFor(AiDifficulty difficulty, PascalRandom& random);

}  // namespace tolvan
