// The statistics' record of the match in progress as the app reads it from
// the preferences store: a text loads or is absent, never an error; what
// loads has seats in range and at most the round limit of rounds, and encodes
// to a text that loads the same.
#include "core/match_statistics.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  const auto match = TrackedMatch::decode(fuzz::text(data, size));
  if (!match) return 0;
  fuzz::check(match->rounds.size() <= 500, "no more rounds than a match can have");
  for (const RoundRecord& r : match->rounds) fuzz::check(r.soloistSeat >= 0 && r.soloistSeat <= 2, "a seat in range");
  fuzz::check(TrackedMatch::decode(match->encode()) == match, "a loaded record encodes to a text that loads the same");
  return 0;
}
