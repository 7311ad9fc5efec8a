/*
 * Plays a single round to its end and returns its outcome with the decisions taken.
 */
#include "round_play.h"

#include "async/manual_executor.h"

namespace tolvan::cli {

PlayedRound playFirstRound(std::int64_t seed, const std::array<const Strength*, 3>& seats) {
  PascalRandom random(seed);
  // Drawn before the seats are made: they share this generator, so making a seat first could
  // change the cards a seed gives.
  const Deal deal = Deal::next(random);
  std::array<std::unique_ptr<PlayerController>, 3> controllers;
  for (std::size_t s = 0; s < 3; ++s) {
    controllers[s] = seats[s]->makeSeeingDeal ? seats[s]->makeSeeingDeal(deal) : seats[s]->make(random);
  }
  GameObserver observer;
  HandEngine engine({controllers[0].get(), controllers[1].get(), controllers[2].get()}, deal, {0, 0, 0}, observer,
                    {}, 0, GameRules{});
  ManualExecutor executor;
  PlayedRound played;
  played.outcome = runToEnd(executor, engine.run());
  played.decisions = engine.decisions();
  return played;
}

}  // namespace tolvan::cli
