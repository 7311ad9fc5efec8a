// HandEngine plays one round from a finished deal to its outcome: the widow
// owner, the widow question, the put-back, the first leader and the tricks.
// It asks the seats and tells the observer, awaiting each; every decision is
// recorded, and a round can start with decisions to replay instead of asking.
#pragma once

#include <array>
#include <deque>
#include <optional>

#include "async/task.h"
#include "rules/controller.h"
#include "rules/decision.h"
#include "rules/deck.h"
#include "rules/observer.h"
#include "rules/rules.h"

namespace tolvan {

struct HandOutcome {
  int soloist = 0;
  bool take = false;
  int soloistPoints = 0;
  int pairPoints = 0;
  std::array<int, 2> defenders{};
  friend bool operator==(const HandOutcome&, const HandOutcome&) = default;
};

using Seats = std::array<PlayerController*, 3>;

// The seat that leads the first trick: the holder of the highest diamond that
// is not a trump, among the hands as they are after the put-back.
int highestDiamondHolder(const Hands& hands);

class HandEngine {
 public:
  HandEngine(Seats controllers, Deal deal, Marks marks, GameObserver& observer, DecisionList replay, int round,
             GameRules rules);

  // Not restartable: one engine plays one round.
  Task<HandOutcome> run();

  // Every decision of the round so far, replayed or asked alike.
  const DecisionList& decisions() const { return _decisions; }
  int round() const { return _round; }

 private:
  template <class D>
  std::optional<D> _next();
  void _record(Decision decision) { _decisions.push_back(std::move(decision)); }

  Seats _controllers;
  Deal _deal;
  Marks _marks;
  GameObserver& _observer;
  std::deque<Decision> _replay;
  int _round;
  GameRules _rules;
  Hands _hands;
  DecisionList _decisions;
  SeatPoints _points{};
};

}  // namespace tolvan
