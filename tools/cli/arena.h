// The duplicate tournament that cancels card luck: every deal is played six
// times, each strength alone in each seat against two of the other, and every
// seat is scored by the round's outcome value in marks (lower is better).
#pragma once

#include <cstdint>
#include <vector>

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
  std::vector<double> perDeal;  // a minus b on each deal
  double roundsPerSecond = 0;
};

struct Interval {
  double mean = 0, lo = 0, hi = 0;
};
// The mean of per-deal values with its 95% confidence interval.
Interval intervalOf(const std::vector<double>& values);

// Deal i is round 0 of a match seeded seed + i.
ArenaResult runArena(const Strength& a, const Strength& b, int deals, std::int64_t seed);

}  // namespace tolvan::cli
