// Decisions per second of each computer strength: whole rounds with the
// strength in all three seats, round engine included, over a fixed run of
// deals. Every row of the tools' strength table gets a benchmark.
#include <benchmark/benchmark.h>

#include "round_play.h"
#include "strengths.h"

namespace tolvan::cli {
namespace {

void decisionsPerSecond(benchmark::State& state, const Strength* strength) {
  std::int64_t seed = 1;
  std::int64_t decisions = 0;
  for (auto _ : state) {
    const PlayedRound round = playFirstRound(seed++, {strength, strength, strength});
    decisions += static_cast<std::int64_t>(round.decisions.size());
    benchmark::DoNotOptimize(round.outcome);
  }
  state.counters["decisions/s"] = benchmark::Counter(static_cast<double>(decisions), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (const Strength& s : strengths()) {
    benchmark::RegisterBenchmark(("BM_Decisions/" + std::string(s.name)).c_str(), decisionsPerSecond, &s);
  }
  return true;
}();

}  // namespace
}  // namespace tolvan::cli
