#include "generate.h"

#include <chrono>
#include <iostream>
#include <vector>

#include "dataset.h"
#include "neural/belief.h"
#include "neural/features.h"
#include "neural/outcome.h"
#include "neural/solver.h"
#include "positions.h"

namespace tolvan::train {

namespace {

using Clock = std::chrono::steady_clock;

struct Progress {
  explicit Progress(const GenerateOptions& o) : options(o), start(Clock::now()) {}
  bool more(long long made) const {
    return made < options.count && std::chrono::duration<double>(Clock::now() - start).count() < options.seconds;
  }
  void report(const char* what, long long made) const {
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::cerr << what << ": " << made << " samples in " << s << " s\n";
  }
  const GenerateOptions& options;
  Clock::time_point start;
};

void playRandomly(Position& position, int plies, PascalRandom& random) {
  for (int k = 0; k < plies && !position.state.isOver(); ++k) {
    const int p = position.state.toPlay();
    const CardList legal = position.state.legalFor(p);
    position.play(p, legal[static_cast<std::size_t>(random.next(static_cast<int>(legal.size())))]);
  }
}

Marks randomMarks(PascalRandom& random) { return {random.next(12), random.next(12), random.next(12)}; }

}  // namespace

void generateWorldData(const GenerateOptions& options) {
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kWorldFeatureCount, 3);
  ExactSolver solver;
  std::vector<float> features(kWorldFeatureCount);
  Progress progress(options);
  while (progress.more(out.count())) {
    Position position = startPosition(randomRoundStart(random));
    // The search asks the world net after 1 to 11 cards of the round.
    playRandomly(position, 1 + random.next(11), random);
    const SearchState& s = position.state;
    const int p = solver.finalSoloistPoints(s);
    StaticVector<Card, 3> trick;
    for (const PlayedCard& pc : s.trick.plays) trick.push_back(pc.card);
    for (int seat = 0; seat < 3; ++seat) {
      WorldFeatures::write(features, s.masks(), s.points, seat, s.soloist,
                           std::span<const Card>(trick.data(), trick.size()));
      const float target[3] = {static_cast<float>(neuralOutcome(p, seat == s.soloist)) / 4.0f,
                               static_cast<float>(p) / 120.0f, 0.0f};
      out.write(features, target);
    }
  }
  progress.report("world", out.count());
}

void generateHandData(const GenerateOptions& options) {
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kHandFeatureCount, 7);
  ExactSolver solver;
  std::vector<float> features(kHandFeatureCount);
  Progress progress(options);
  while (progress.more(out.count())) {
    const RoundStart start = randomRoundStart(random);
    // The soloist's view: its holding and the cards out of play; the two other
    // hands are dealt afresh for each solved world.
    const std::size_t solo = static_cast<std::size_t>(start.soloist);
    CardList hidden;
    for (std::size_t s = 0; s < 3; ++s) {
      if (s != solo) {
        for (Card c : start.hands[s]) hidden.push_back(c);
      }
    }
    std::array<float, 7> target{};
    for (int w = 0; w < options.worlds; ++w) {
      RoundStart world = start;
      CardList pool = hidden;
      for (std::size_t s = 0; s < 3; ++s) {
        if (s == solo) continue;
        world.hands[s].clear();
        for (int k = 0; k < 7; ++k) {
          auto it = pool.begin() + random.next(static_cast<int>(pool.size()));
          world.hands[s].push_back(*it);
          pool.erase(it);
        }
      }
      const int p = solver.finalSoloistPoints(startPosition(world).state);
      target[static_cast<std::size_t>(1 + bandOf(p, GameRules{}))] += 1.0f / static_cast<float>(options.worlds);
    }
    const CardList putBack = start.taken ? start.putBack : CardList{};
    HandFeatures::write(features, putBack, !start.taken, start.hands[solo], randomMarks(random), start.soloist);
    out.write(features, target);
  }
  progress.report("hand", out.count());
}

void generatePlayData(const GenerateOptions& options) {
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kPlayFeatureCount, 27);
  ExactSolver solver;
  Progress progress(options);
  while (progress.more(out.count())) {
    const RoundStart start = randomRoundStart(random);
    Position position = startPosition(start);
    // Positions from the fourth card on, where the open-hand solver is quick.
    playRandomly(position, 3 + random.next(16), random);
    if (position.state.isOver()) continue;
    const PlayContext ctx = position.context();
    if (ctx.legal.size() < 2) continue;
    const CardList known = ctx.seat == start.soloist && start.taken ? start.putBack : CardList{};
    const Belief belief = Belief::forContext(ctx, known);
    const std::vector<float> features = PlayFeatures::encode(ctx, belief, randomMarks(random));
    const Card best = solver.bestCard(position.state);
    std::array<float, 27> target;
    target.fill(-1.0f);
    for (Card c : ctx.legal) target[static_cast<std::size_t>(c.number() - 1)] = c == best ? 1.0f : 0.0f;
    out.write(features, target);
  }
  progress.report("play", out.count());
}

}  // namespace tolvan::train
