// The computer seat for a strength, as a match makes it: every seat of one
// match is handed the match's generator, and a seat lives for the whole match.
#pragma once

#include <memory>

#include "ai/ai_difficulty.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

// A classic seat (BinaryAi) when the strength uses the classic opponent,
// otherwise a HeuristicAi of the strength's skill. Neither draws from random,
// so the deals of a match follow from its seed alone. Master reaches the
// classic seat here; a neural seat is made elsewhere, by its own factory.
std::unique_ptr<PlayerController> controllerFor(AiDifficulty difficulty, PascalRandom& random);

}  // namespace tolvan
