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
  for (int d : defenders) _apply(marks[d], pairPoints);
  return marks;
}

int outcomeValue(int soloistPoints, bool isSoloist) {
  const int p = soloistPoints;
  if (isSoloist) {
    if (p >= 1 && p <= 30) return 4;
    if (p >= 31 && p <= 59) return 2;
    if (p == 120) return -2;
    return 0;
  }
  if (p == 0) return -2;
  if (p >= 61 && p <= 89) return 2;
  if (p >= 90 && p <= 119) return 4;
  return 0;
}

}  // namespace tolvan
