// Card points into marks. Marks are penalties: a side with too few points
// takes marks, a side with all of them has its marks wiped.
#pragma once

#include <array>

#include "rules/controller.h"
#include "rules/rules.h"

namespace tolvan {

class Scoring {
 public:
  explicit Scoring(GameRules rules) : _rules(rules) {}

  // The change for a side with p points: nullopt for a sweep (marks wiped),
  // otherwise the marks to add.
  std::optional<int> penalty(int p) const;

  Marks& applyRound(std::array<int, 2> defenders, Marks& marks, int pairPoints, int soloistPoints,
                    int soloist) const;

 private:
  void _apply(int& mark, int p) const;
  GameRules _rules;
};

// What a sweep is worth to the side that made it: its marks are wiped, which
// is worth more than any penalty avoided.
inline constexpr int kSweepValue = -2;

// What a round's outcome is worth to one seat, in marks: the penalty the seat's
// side takes, or kSweepValue when its side took all the points. Lower is
// better. The opponents' search and the arena judge play by it, with the
// default rules.
int outcomeValue(int soloistPoints, bool isSoloist, const GameRules& rules);
int outcomeValue(int soloistPoints, bool isSoloist);

}  // namespace tolvan
