// The round review's cost: every verdict of one seat's decisions in a whole
// round, all hands open, on one core. Rounds are the first of fixed seeds,
// played by the classic opponent at every seat; "soloist" reviews rounds in
// which the judged seat took the widow (the widow question and the put-back
// solve every choice of three), "defender" rounds in which it defended.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ai/ai_seats.h"
#include "async/manual_executor.h"
#include "neural/round_review.h"
#include "rules/hand_engine.h"
#include "rules/widow.h"

namespace tolvan {
namespace {

struct Sample {
  PlayedRound round;
  int seat = 0;
};

// The first rounds of seeds 1, 2, … whose judged seat is (or is not) the widow's owner and took it.
std::vector<Sample> samples(bool soloist, int count) {
  std::vector<Sample> out;
  for (std::int64_t seed = 1; static_cast<int>(out.size()) < count; ++seed) {
    PascalRandom random(static_cast<std::uint32_t>(seed));
    const Deal deal = Deal::next(random);
    std::array<std::unique_ptr<PlayerController>, 3> seats;
    for (auto& s : seats) s = controllerFor(AiDifficulty::hard, random);
    GameObserver observer;
    HandEngine engine({seats[0].get(), seats[1].get(), seats[2].get()}, deal, {0, 0, 0}, observer, {}, 0,
                      GameRules{});
    ManualExecutor executor;
    runToEnd(executor, engine.run());
    const int owner = Widow::owner(deal.hands, deal.widow);
    const bool took = std::get<TakeWidowDecision>(engine.decisions().front()).take;
    const int seat = soloist ? owner : (owner + 1) % 3;
    if (soloist && !took) continue;
    out.push_back({{deal, engine.decisions(), GameRules{}, {0, 0, 0}}, seat});
  }
  return out;
}

void reviewRounds(benchmark::State& state, bool soloist) {
  const std::vector<Sample> rounds = samples(soloist, 16);
  double worstMs = 0;
  double positions = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& s = rounds[i++ % rounds.size()];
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
