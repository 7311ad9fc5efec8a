// Values the neural opponent judges by, in marks for one seat (smaller is
// better). Round ends use the scoring's outcomeValue.
#pragma once

#include "rules/scoring.h"

namespace tolvan {

// The expected marks of a holding by the band of the soloist's points (bandOf),
// the soloist's outcomeValue in each band; a test pins them to the scoring.
inline constexpr double kHandBandValues[6] = {0, 4, 2, 0, 0, -2};

}  // namespace tolvan
