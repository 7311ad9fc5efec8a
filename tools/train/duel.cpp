/*
 * Plays each deal four times from one seed and prints running averages with a 95% confidence
 * interval for the paired difference. playedRound plays a single round to its end, and runDuel
 * compares the outcomes seat by seat, so that the luck of the cards largely cancels out.
 */
#include "duel.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>

#include "ai/ai_seats.h"
#include "master_play.h"
#include "async/manual_executor.h"
#include "neural/neural_seat.h"
#include "neural/neural_service.h"
#include "rules/deck.h"
#include "rules/hand_engine.h"
#include "rules/scoring.h"

namespace tolvan::train {

namespace {

HandOutcome playedRound(std::int64_t seed, int masterSeat, AiDifficulty baseline, NeuralModel& model, int worlds) {
  PascalRandom random(seed);
  // The deal is drawn before any seat is made, so a seed gives the same cards whoever sits where.
  const Deal deal = Deal::next(random);
  std::array<std::unique_ptr<PlayerController>, 3> seats;
  for (int s = 0; s < 3; ++s) {
    if (s == masterSeat) {
      // The search is limited by the number of worlds instead of by time, so a slow machine does
      // not weaken it.
      seats[s] = std::make_unique<NeuralSeat>(
          PascalRandom(seed), model, SearchLimits{.budget = SearchLimits::kNoDeadline, .maxWorlds = worlds});
    } else {
      seats[s] = controllerFor(baseline, random);
    }
  }
  GameObserver observer;
  HandEngine engine({seats[0].get(), seats[1].get(), seats[2].get()}, deal, {0, 0, 0}, observer, {}, 0, GameRules{});
  ManualExecutor executor;
  return runToEnd(executor, engine.run());
}

}  // namespace

void runDuel(const DuelOptions& options) {
  const AiDifficulty baseline = *aiDifficultyNamed(options.baseline);
  auto model = std::make_unique<NeuralModel>(readModels(options.models));
  double sum = 0, sumSq = 0, masterSum = 0, baseSum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < options.deals; ++i) {
    const std::int64_t seed = options.seed + i;
    double diff = 0;
    // Seat -1 matches no seat, so all three are baseline; this one round serves all three
    // comparisons.
    const HandOutcome base = playedRound(seed, -1, baseline, *model, options.worlds);
    for (int k = 0; k < 3; ++k) {
      const HandOutcome played = playedRound(seed, k, baseline, *model, options.worlds);
      const int m = outcomeValue(played.soloistPoints, played.soloist == k);
      const int b = outcomeValue(base.soloistPoints, base.soloist == k);
      masterSum += m;
      baseSum += b;
      // A deal counts as one observation, the mean over its seats: differences of -6, 0 and 3 add
      // up to -1.
      diff += (m - b) / 3.0;
    }
    sum += diff;
    sumSq += diff * diff;
    if ((i + 1) % 50 == 0 || i + 1 == options.deals) {
      const int n = i + 1;
      const double mean = sum / n;
      // Rounding can push the variance slightly below zero, hence the max. Deals of 1 and 3 give
      // mean 2, sd 1 and a half-width of about 1.39.
      const double sd = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
      const double half = 1.96 * sd / std::sqrt(static_cast<double>(n));
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cout << "deals " << n << " master " << masterSum / (3.0 * n) << " " << options.baseline << " "
                << baseSum / (3.0 * n) << " diff " << mean << " [" << mean - half << ", " << mean + half << "] ("
                << s << " s)" << std::endl;
    }
  }
}

}  // namespace tolvan::train
