// The round review's cost: every verdict of one seat's decisions in a whole
// round, all hands open, on one core (rounds from review_samples.h; as the
// soloist, the widow question and the put-back solve every choice of three).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "review_samples.h"

namespace tolvan {
namespace {

void reviewRounds(benchmark::State& state, bool soloist) {
  const std::vector<ReviewSample> rounds = reviewSamples(soloist, 16);
  double worstMs = 0;
  double positions = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const ReviewSample& s = rounds[i++ % rounds.size()];
    const auto start = std::chrono::steady_clock::now();
    RoundReviewer reviewer(s.round, s.seat);
    for (int step : reviewer.judgedSteps()) benchmark::DoNotOptimize(reviewer.verdict(step));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > worstMs) worstMs = ms;
    positions += static_cast<double>(reviewer.positionsSolved());
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["positions"] = benchmark::Counter(positions, benchmark::Counter::kAvgIterations);
}

void BM_ReviewRoundAsSoloist(benchmark::State& state) { reviewRounds(state, true); }
BENCHMARK(BM_ReviewRoundAsSoloist)->Iterations(32)->Unit(benchmark::kMillisecond);

void BM_ReviewRoundAsDefender(benchmark::State& state) { reviewRounds(state, false); }
BENCHMARK(BM_ReviewRoundAsDefender)->Iterations(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvan
