#include "generate.h"

#include <chrono>
#include <iostream>
#include <vector>

#include "ai/belief.h"
#include "ai/binary_ai.h"
#include "dataset.h"
#include "master_play.h"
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

// Plays plies cards: the classic opponent's choice (master's when given), or
// a random legal card with the given percentage, so positions look like real
// play yet vary.
Card chosenCard(const PlayContext& ctx, PascalRandom& random, int randomPercent, MasterPlay* master) {
  // At 100 percent no draw decides between the two, as in purely random play.
  const bool randomCard = randomPercent >= 100 || random.next(100) < randomPercent;
  if (randomCard) return ctx.legal[static_cast<std::size_t>(random.next(static_cast<int>(ctx.legal.size())))];
  return master ? master->play(ctx) : BinaryAi().playAnswer(ctx);
}

void playOn(Position& position, int plies, PascalRandom& random, int randomPercent, MasterPlay* master = nullptr) {
  for (int k = 0; k < plies && !position.state.isOver(); ++k) {
    const PlayContext ctx = position.context();
    position.play(ctx.seat, chosenCard(ctx, random, randomPercent, master));
  }
}

Marks randomMarks(PascalRandom& random) { return {random.next(12), random.next(12), random.next(12)}; }

std::unique_ptr<MasterPlay> masterFor(const GenerateOptions& options) {
  if (!options.master) return nullptr;
  return std::make_unique<MasterPlay>(options.models, options.searchWorlds);
}

// The soloist's final points with every hand open, written once for each seat's view.
void writeWorldSamples(const SearchState& s, ExactSolver& solver, std::vector<float>& features, SampleWriter& out) {
  const int p = solver.finalSoloistPoints(s);
  StaticVector<Card, 3> trick;
  for (const PlayedCard& pc : s.trick.plays) trick.push_back(pc.card);
  for (int seat = 0; seat < 3; ++seat) {
    WorldFeatures::write(features, s.masks(), s.points, seat, s.soloist,
                         std::span<const Card>(trick.data(), trick.size()));
    const float target[3] = {static_cast<float>(outcomeValue(p, seat == s.soloist)) / 4.0f,
                             static_cast<float>(p) / 120.0f, 0.0f};
    out.write(features, target);
  }
}

}  // namespace

void generateWorldData(const GenerateOptions& options) {
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kWorldFeatureCount, 3);
  ExactSolver solver;
  std::vector<float> features(kWorldFeatureCount);
  const auto master = masterFor(options);
  Progress progress(options);
  while (progress.more(out.count())) {
    // The search asks the world net after 1 to 11 cards of the round.
    if (master) {
      Position position = startPosition(master->start(random));
      for (int ply = 1; ply <= 11 && progress.more(out.count()); ++ply) {
        playOn(position, 1, random, options.randomPercent, master.get());
        writeWorldSamples(position.state, solver, features, out);
      }
      continue;
    }
    Position position = startPosition(randomRoundStart(random));
    playOn(position, 1 + random.next(11), random, options.randomPercent);
    writeWorldSamples(position.state, solver, features, out);
  }
  progress.report("world", out.count());
}

void generateHandData(const GenerateOptions& options) {
  // Its labels are played-out deals: a search per card there would cost hours.
  if (options.master) throw std::runtime_error("hand-data plays with the classic opponent only");
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kHandFeatureCount, 7);
  std::vector<float> features(kHandFeatureCount);
  Progress progress(options);
  while (progress.more(out.count())) {
    const RoundStart start = randomRoundStart(random);
    // The soloist's view: its holding and, when it took the widow, the cards
    // it put back. Everything else is dealt afresh for each played-out world.
    const std::size_t solo = static_cast<std::size_t>(start.soloist);
    CardList hidden;
    for (std::size_t s = 0; s < 3; ++s) {
      if (s != solo) {
        for (Card c : start.hands[s]) hidden.push_back(c);
      }
    }
    if (!start.taken) {
      for (Card c : start.widow) hidden.push_back(c);
    }
    std::array<float, 7> target{};
    for (int w = 0; w < options.worlds; ++w) {
      RoundStart world = start;
      CardList pool = hidden;
      auto draw = [&] {
        auto it = pool.begin() + random.next(static_cast<int>(pool.size()));
        const Card c = *it;
        pool.erase(it);
        return c;
      };
      for (std::size_t s = 0; s < 3; ++s) {
        if (s == solo) continue;
        world.hands[s].clear();
        for (int k = 0; k < 7; ++k) world.hands[s].push_back(draw());
      }
      if (!start.taken) {
        world.points = {0, 0, 0};
        while (!pool.empty()) world.points[solo] += draw().points();
      }
      Position position = startPosition(world);
      playOn(position, 21, random, options.randomPercent);
      const int p = position.state.soloistPoints();
      target[static_cast<std::size_t>(1 + bandOf(p, GameRules{}))] += 1.0f / static_cast<float>(options.worlds);
    }
    const CardList putBack = start.taken ? start.putBack : CardList{};
    HandFeatures::write(features, putBack, !start.taken, start.hands[solo], randomMarks(random), start.soloist);
    out.write(features, target);
  }
  progress.report("hand", out.count());
}

namespace {

// The player's view of ctx labelled with card among its legal cards.
void writeChoice(const PlayContext& ctx, const RoundStart& start, Card card, PascalRandom& random, SampleWriter& out) {
  const CardList known = ctx.seat == start.soloist && start.taken ? start.putBack : CardList{};
  const Belief belief = Belief::forContext(ctx, known);
  const std::vector<float> features = PlayFeatures::encode(ctx, belief, randomMarks(random));
  std::array<float, 27> target;
  target.fill(-1.0f);
  for (Card c : ctx.legal) target[static_cast<std::size_t>(c.number() - 1)] = c == card ? 1.0f : 0.0f;
  out.write(features, target);
}

// A sample for the player to move unless its card is forced.
void writePlaySample(const Position& position, const RoundStart& start, ExactSolver& solver, PascalRandom& random,
                     SampleWriter& out) {
  if (position.state.isOver()) return;
  const PlayContext ctx = position.context();
  if (ctx.legal.size() < 2) return;
  writeChoice(ctx, start, solver.bestCard(position.state), random, out);
}

}  // namespace

void generatePlayData(const GenerateOptions& options) {
  PascalRandom random(options.seed);
  SampleWriter out(options.out, kPlayFeatureCount, 27);
  ExactSolver solver;
  const auto master = masterFor(options);
  Progress progress(options);
  while (progress.more(out.count())) {
    // Every choice of a whole round, labelled by the card its player chose.
    if (options.playedLabels) {
      const RoundStart start = master ? master->start(random) : randomRoundStart(random);
      Position position = startPosition(start);
      while (!position.state.isOver() && progress.more(out.count())) {
        const PlayContext ctx = position.context();
        const Card card = chosenCard(ctx, random, options.randomPercent, master.get());
        if (ctx.legal.size() >= 2) writeChoice(ctx, start, card, random, out);
        position.play(ctx.seat, card);
      }
      continue;
    }
    // Positions from the fourth card on, where the open-hand solver is quick.
    if (master) {
      const RoundStart start = master->start(random);
      Position position = startPosition(start);
      playOn(position, 3, random, options.randomPercent, master.get());
      for (int ply = 3; ply <= 18 && progress.more(out.count()); ++ply) {
        writePlaySample(position, start, solver, random, out);
        playOn(position, 1, random, options.randomPercent, master.get());
      }
      continue;
    }
    const RoundStart start = randomRoundStart(random);
    Position position = startPosition(start);
    playOn(position, 3 + random.next(16), random, options.randomPercent);
    writePlaySample(position, start, solver, random, out);
  }
  progress.report("play", out.count());
}

}  // namespace tolvan::train
