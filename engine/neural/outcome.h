// The value of a round's end for one seat, in marks (smaller is better): the
// penalty that seat's side takes for the soloist's final card points P, with a
// sweep worth -2 because it wipes the side's marks.
#pragma once

namespace tolvan {

constexpr int neuralOutcome(int soloistPoints, bool forSoloist) {
  const int p = soloistPoints;
  if (forSoloist) {
    if (p >= 1 && p <= 30) return 4;
    if (p >= 31 && p <= 59) return 2;
    return p == 120 ? -2 : 0;
  }
  if (p == 0) return -2;
  if (p >= 61 && p <= 89) return 2;
  if (p >= 90 && p <= 119) return 4;
  return 0;
}

// The expected value of a holding by the band of the soloist's points (bandOf).
inline constexpr double kHandBandValues[6] = {0, 4, 2, 0, 0, -2};

}  // namespace tolvan
