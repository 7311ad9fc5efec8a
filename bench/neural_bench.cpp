// The master opponent's costs on one core with the shipped models: one
// forward pass of each net, the exact solver on three-card endings, and the
// time of a whole card decision at 32 and 128 worlds (median and 95th percentile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "async/manual_executor.h"
#include "neural/features.h"
#include "neural/hint_request.h"
#include "neural/neural_seat.h"
#include "neural/neural_service.h"
#include "neural/solver.h"
#include "rules/deck.h"
#include "rules/hand_engine.h"

namespace tolvan {
namespace {

NeuralModel& shippedModel() {
  static NeuralModel model = [] {
    const AssetReader read = modelFolderReader(shippedModelFolder());
    auto m = NeuralModel::tryFromBytes(read("hand.bin"), read("play.bin"), read("world.bin"));
    if (!m) throw std::runtime_error("the shipped models do not load");
    return std::move(*m);
  }();
  return model;
}

// Roughly as many set entries as a real position has.
std::vector<float> sparseInput(int size) {
  std::vector<float> v(static_cast<std::size_t>(size), 0.0f);
  for (int i = 0; i < size; i += 7) v[static_cast<std::size_t>(i)] = 1.0f;
  return v;
}

void BM_ForwardHand(benchmark::State& state) {
  const auto in = sparseInput(kHandFeatureCount);
  for (auto _ : state) benchmark::DoNotOptimize(shippedModel().hand.evaluate(in)[0]);
}
BENCHMARK(BM_ForwardHand);

void BM_ForwardWorld(benchmark::State& state) {
  const auto in = sparseInput(kWorldFeatureCount);
  for (auto _ : state) benchmark::DoNotOptimize(shippedModel().world.evaluate(in)[0]);
}
BENCHMARK(BM_ForwardWorld);

// The same pass on the portable path, for the gain of the wider vector unit.
void BM_ForwardWorldPortable(benchmark::State& state) {
  const auto in = sparseInput(kWorldFeatureCount);
  DenseNet net = shippedModel().world.net();
  float out[3];
  for (auto _ : state) {
    net.forward(in, out, VectorUnit::portable);
    benchmark::DoNotOptimize(out[0]);
  }
}
BENCHMARK(BM_ForwardWorldPortable);

void BM_ForwardPlay(benchmark::State& state) {
  const auto in = sparseInput(kPlayFeatureCount);
  for (auto _ : state) benchmark::DoNotOptimize(shippedModel().play.evaluate(in)[0]);
}
BENCHMARK(BM_ForwardPlay);

void BM_SolveThreeCardEndings(benchmark::State& state) {
  PascalRandom random(3);
  std::vector<SearchState> endings;
  for (int i = 0; i < 256; ++i) {
    const Deal deal = Deal::next(random);
    SearchState s;
    for (int seat = 0; seat < 3; ++seat) s.hands[seat] = CardList(deal.hands[seat].begin(), deal.hands[seat].begin() + 3);
    s.soloist = random.next(3);
    s.trick = Trick{.leader = random.next(3), .rules = GameRules{}, .plays = {}};
    s.points[s.soloist] = random.next(60);
    s.points[(s.soloist + 1) % 3] = 30;
    endings.push_back(s);
  }
  ExactSolver solver;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(solver.finalSoloistPoints(endings[i++ % endings.size()]));
}
BENCHMARK(BM_SolveThreeCardEndings);

// Times every searched card of whole rounds with three master seats.
class TimedSeat : public NeuralSeat {
 public:
  using NeuralSeat::NeuralSeat;
  Task<Card> play(PlayContext context) override {
    if (context.legal.size() == 1) co_return context.legal[0];
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const Card card = ai.play(context);
    budgets.push_back(budgetFor(context.hand.size()));
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    co_return card;
  }
  std::vector<double> times;
  std::vector<double> cpu;  // processor time: what the search costs on a busy machine
  std::vector<int> budgets;  // the game's budget for each decision, in ms
};

// Worlds as the argument; over_budget counts the decisions whose processor
// time passed the game's budget for their hand size (the game's deadline would
// have cut those short).
void BM_MasterDecision(benchmark::State& state) {
  const int worlds = static_cast<int>(state.range(0));
  std::vector<double> times, cpu;
  long overBudget = 0;
  for (auto _ : state) {
    for (int round = 0; round < 16; ++round) {
      PascalRandom random(100 + round);
      const Deal deal = Deal::next(random);
      const SearchLimits limits{.budget = SearchLimits::kNoDeadline, .maxWorlds = worlds};
      TimedSeat a(PascalRandom(1), shippedModel(), limits), b(PascalRandom(2), shippedModel(), limits),
          c(PascalRandom(3), shippedModel(), limits);
      GameObserver observer;
      HandEngine engine({&a, &b, &c}, deal, {0, 0, 0}, observer, {}, 0, GameRules{});
      ManualExecutor executor;
      runToEnd(executor, engine.run());
      for (TimedSeat* s : {&a, &b, &c}) {
        times.insert(times.end(), s->times.begin(), s->times.end());
        cpu.insert(cpu.end(), s->cpu.begin(), s->cpu.end());
        for (std::size_t i = 0; i < s->cpu.size(); ++i) overBudget += s->cpu[i] > s->budgets[i];
      }
    }
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["cpu_p95_ms"] = cpu[cpu.size() * 95 / 100];
  state.counters["decisions"] = static_cast<double>(times.size());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["p95_ms"] = times[times.size() * 95 / 100];
  state.counters["max_ms"] = times.back();
  state.counters["over_budget"] = static_cast<double>(overBudget);
}
BENCHMARK(BM_MasterDecision)->Arg(32)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

// The hints as the worker answers them: the widow question, the put-back
// over every choice of three, and a first card searched over kHintWorlds.
void BM_HintWidow(benchmark::State& state) {
  PascalRandom random(7);
  const Deal deal = Deal::next(random);
  const Json request = hintRequest(WidowContext{0, deal.hands[0], deal.widow, {}});
  for (auto _ : state) benchmark::DoNotOptimize(answerWorkerRequest(shippedModel(), request));
}
BENCHMARK(BM_HintWidow)->Unit(benchmark::kMillisecond);

void BM_HintPutBack(benchmark::State& state) {
  PascalRandom random(7);
  const Deal deal = Deal::next(random);
  CardList all = deal.hands[0];
  for (Card c : deal.widow) all.push_back(c);
  const Json request = hintRequest(DiscardContext{all, deal.hands[0], deal.widow, 0, GameRules{}}, {});
  for (auto _ : state) benchmark::DoNotOptimize(answerWorkerRequest(shippedModel(), request));
}
BENCHMARK(BM_HintPutBack)->Unit(benchmark::kMillisecond);

void BM_HintFirstCard(benchmark::State& state) {
  PascalRandom random(7);
  const Deal deal = Deal::next(random);
  PlayContext ctx;
  ctx.seat = 0;
  ctx.soloist = 1;
  ctx.hand = deal.hands[0];
  ctx.legal = deal.hands[0];
  ctx.trick = Trick{.leader = 0, .rules = GameRules{}, .plays = {}};
  const Json request = hintRequest(ctx, {TakeWidowDecision{true}}, {});
  for (auto _ : state) benchmark::DoNotOptimize(answerWorkerRequest(shippedModel(), request));
}
BENCHMARK(BM_HintFirstCard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvan
