// The rules engine's hot paths: a deal, the legal cards of a hand, and a whole
// round through HandEngine with seats that play their first legal card.
#include <benchmark/benchmark.h>

#include "async/manual_executor.h"
#include "rules/hand_engine.h"

namespace tolvan {
namespace {

class FirstLegal : public PlayerController {
 public:
  Task<bool> takeWidow(WidowContext) override { co_return true; }
  Task<CardList> discard(DiscardContext c) override { co_return CardList(c.hand.begin(), c.hand.begin() + 3); }
  Task<Card> play(PlayContext c) override { co_return c.legal[0]; }
};

void BM_Deal(benchmark::State& state) {
  PascalRandom random(1);
  for (auto _ : state) benchmark::DoNotOptimize(Deal::next(random));
}
BENCHMARK(BM_Deal);

void BM_LegalFollows(benchmark::State& state) {
  CardList hand;
  for (int n : {1, 5, 8, 12, 16, 20, 24}) hand.push_back(cardOf(n));
  Trick trick;
  trick.add(0, cardOf(6));
  trick.add(1, cardOf(17));
  GameRules rules;
  rules.mustBeat = true;
  for (auto _ : state) benchmark::DoNotOptimize(legalFollows(hand, trick, rules));
}
BENCHMARK(BM_LegalFollows);

void BM_Round(benchmark::State& state) {
  ManualExecutor ex;
  FirstLegal seats[3];
  GameObserver observer;
  PascalRandom random(7);
  for (auto _ : state) {
    HandEngine engine({&seats[0], &seats[1], &seats[2]}, Deal::next(random), {0, 0, 0}, observer, {}, 0,
                      GameRules{});
    benchmark::DoNotOptimize(runToEnd(ex, engine.run()));
  }
  state.counters["rounds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Round);

}  // namespace
}  // namespace tolvan
