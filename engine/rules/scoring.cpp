/*
 * Maps a side's card points to the marks it takes, an empty result meaning its marks are wiped.
 * Updating the marks after a round and rating an outcome for a seat both rest on this one mapping.
 */
#include "rules/scoring.h"

namespace tolvan {

std::optional<int> Scoring::penalty(int p) const {
  if (p == _rules.sweepPoints) return std::nullopt;
  if (p == _rules.drawBand) return 0;
  if (p >= 1 && p <= _rules.lowPenaltyMax) return _rules.lowPenaltyMarks;
  if (p > _rules.lowPenaltyMax && p <= _rules.midPenaltyMax) return _rules.midPenaltyMarks;
  return 0;
}

void Scoring::_apply(int& mark, int p) const {
  const auto change = penalty(p);
  mark = change ? mark + *change : 0;
}

Marks& Scoring::applyRound(std::array<int, 2> defenders, Marks& marks, int pairPoints, int soloistPoints,
                           int soloist) const {
  _apply(marks[soloist], soloistPoints);
  // Each defender is charged for the pair's joint points.
  for (int d : defenders) _apply(marks[d], pairPoints);
  return marks;
}

int outcomeValue(int soloistPoints, bool isSoloist, const GameRules& rules) {
  // The pair has what the soloist lacks: with default rules, 75 leaves it 120 - 75 = 45, so 2
  // marks.
  const int sidePoints = isSoloist ? soloistPoints : rules.sweepPoints - soloistPoints;
  return Scoring(rules).penalty(sidePoints).value_or(kSweepValue);
}

int outcomeValue(int soloistPoints, bool isSoloist) {
  static const GameRules kDefaultRules;
  return outcomeValue(soloistPoints, isSoloist, kDefaultRules);
}

}  // namespace tolvan
