// One round between computer seats, as the arena and the bench play it:
// round 0 of a match with the given seed, the seats made from their strengths
// on the match's own generator, the default rules.
#pragma once

#include <array>
#include <cstdint>

#include "rules/hand_engine.h"
#include "strengths.h"

namespace tolvan::cli {

struct PlayedRound {
  HandOutcome outcome;
  DecisionList decisions;
};

PlayedRound playFirstRound(std::int64_t seed, const std::array<const Strength*, 3>& seats);

}  // namespace tolvan::cli
