// The rounds the review benchmarks judge: the first round of seeds 1, 2, …
// played by the classic opponent at every seat. "Soloist" samples judge the
// widow's owner in rounds where it took the widow, "defender" samples the
// seat after the owner.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ai/ai_seats.h"
#include "async/manual_executor.h"
#include "neural/round_review.h"
#include "rules/hand_engine.h"
#include "rules/widow.h"

namespace tolvan {

struct ReviewSample {
  PlayedRound round;
  int seat = 0;
  std::int64_t seed = 0;
};

inline std::vector<ReviewSample> reviewSamples(bool soloist, int count) {
  std::vector<ReviewSample> out;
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
    out.push_back({{deal, engine.decisions(), GameRules{}, {0, 0, 0}}, seat, seed});
  }
  return out;
}

}  // namespace tolvan
