/*
 * Compares two strengths by playing the first round of seeded deals. runArena plays each deal six
 * times: one side sits alone in each of the three seats against two copies of the other, then the
 * roles swap, which gives both sides nine seats per deal. Per-deal tallies yield one difference
 * each for intervalOf, while run-wide tallies supply the averages.
 */
#include "arena.h"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "round_play.h"
#include "rules/scoring.h"

namespace tolvan::cli {
namespace {

struct Tally {
  double sum = 0, soloistSum = 0, defenderSum = 0;
  long count = 0, soloistCount = 0, defenderCount = 0, widowTaken = 0;

  void add(int value, bool soloist, bool took) {
    sum += value;
    ++count;
    if (soloist) {
      soloistSum += value;
      ++soloistCount;
      // Counted for the soloist alone, so side() divides it by soloistCount, not count.
      widowTaken += took;
    } else {
      defenderSum += value;
      ++defenderCount;
    }
  }
  ArenaSide side() const {
    // A role that never occurred reports 0 instead of dividing by zero.
    const auto ratio = [](double x, long n) { return n == 0 ? 0.0 : x / static_cast<double>(n); };
    return {ratio(sum, count), ratio(soloistSum, soloistCount), ratio(defenderSum, defenderCount),
            ratio(static_cast<double>(widowTaken), soloistCount)};
  }
};

}  // namespace

// A 95% normal interval around the mean, using the sample variance. For {1, 3} the mean is 2, the
// variance 2 and the half-width 1.96. With fewer than two values it shrinks to the mean, or to 0
// when empty.
Interval intervalOf(const std::vector<double>& values) {
  const double n = static_cast<double>(values.size());
  double sum = 0, squares = 0;
  for (double v : values) {
    sum += v;
    squares += v * v;
  }
  const double mean = values.empty() ? 0 : sum / n;
  const double variance = values.size() > 1 ? (squares - n * mean * mean) / (n - 1) : 0;
  const double half = values.size() > 1 ? 1.96 * std::sqrt(std::max(variance, 0.0) / n) : 0;
  return {mean, mean - half, mean + half};
}

ArenaResult runArena(const Strength& a, const Strength& b, int deals, std::int64_t seed) {
  const auto start = std::chrono::steady_clock::now();
  Tally tallyA, tallyB;
  ArenaResult result;
  result.perDeal.reserve(static_cast<std::size_t>(std::max(deals, 0)));
  for (int i = 0; i < deals; ++i) {
    Tally dealA, dealB;
    for (const bool aloneIsA : {true, false}) {
      const Strength* alone = aloneIsA ? &a : &b;
      const Strength* other = aloneIsA ? &b : &a;
      for (int seat = 0; seat < 3; ++seat) {
        std::array<const Strength*, 3> seats = {other, other, other};
        seats[static_cast<std::size_t>(seat)] = alone;
        const PlayedRound round = playFirstRound(seed + i, seats);
        const HandOutcome& o = round.outcome;
        for (int s = 0; s < 3; ++s) {
          const bool soloist = s == o.soloist;
          const int value = outcomeValue(o.soloistPoints, soloist);
          // Which tally a seat feeds depends on the side it played for.
          const bool isA = (s == seat) == aloneIsA;
          (isA ? dealA : dealB).add(value, soloist, o.take);
          (isA ? tallyA : tallyB).add(value, soloist, o.take);
        }
      }
    }
    // The six rounds share a seed and are not independent, so each deal contributes a single
    // value.
    result.perDeal.push_back(dealA.side().mean - dealB.side().mean);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  result.deals = deals;
  result.a = tallyA.side();
  result.b = tallyB.side();
  const Interval diff = intervalOf(result.perDeal);
  result.diff = diff.mean;
  result.lo = diff.lo;
  result.hi = diff.hi;
  result.roundsPerSecond = seconds > 0 ? 6.0 * deals / seconds : 0;
  return result;
}

}  // namespace tolvan::cli
