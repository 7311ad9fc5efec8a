// The data generators of tolvan-train. Each writes samples until it has made
// count of them or its time is up, from a seeded generator, so a run is
// reproducible given its seed and count.
#pragma once

#include <cstdint>
#include <string>

namespace tolvan::train {

struct GenerateOptions {
  std::uint32_t seed = 1;
  long long count = 1000;
  double seconds = 1e9;
  std::string out;
  int worlds = 4;  // hand data: solved deals of the hidden cards per holding
};

// World net: random mid-round positions labelled by the exact solver's outcome for each seat.
void generateWorldData(const GenerateOptions& options);
// Hand net: holdings labelled by the bands of the soloist's solved points over several deals.
void generateHandData(const GenerateOptions& options);
// Play net: positions labelled by the card the exact solver plays with every hand open.
void generatePlayData(const GenerateOptions& options);

}  // namespace tolvan::train
