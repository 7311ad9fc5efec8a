// The duplicate tournament that cancels card luck: every deal is played six
// times, each strength alone in each seat against two of the other, and every
// seat is scored by the round's outcome value in marks (lower is better).
#pragma once

#include <cstdint>

#include "strengths.h"

namespace tolvan::cli {

struct ArenaSide {
  double mean = 0;        // per seat-round
  double soloist = 0;     // per seat-round as the soloist
  double defender = 0;    // per seat-round as a defender
  double widowTaken = 0;  // share of its soloist rounds in which it took the widow
};

struct ArenaResult {
  int deals = 0;
  ArenaSide a, b;
  // a minus b per deal, with its 95% confidence interval.
  double diff = 0, lo = 0, hi = 0;
  double roundsPerSecond = 0;
};

// Deal i is round 0 of a match seeded seed + i.
ArenaResult runArena(const Strength& a, const Strength& b, int deals, std::int64_t seed);

}  // namespace tolvan::cli
