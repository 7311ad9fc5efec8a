// The data generators of tolvan-train. Each writes samples until it has made
// count of them or its time is up, from a seeded generator, so a run is
// reproducible given its seed and count. Master's rounds cost a search per
// card, so with master playing every position along a round is kept.
#pragma once

#include <cstdint>
#include <string>

namespace tolvan::train {

struct GenerateOptions {
  std::uint32_t seed = 1;
  long long count = 1000;
  double seconds = 1e9;
  std::string out;
  int worlds = 4;          // hand data: played-out deals of the hidden cards per holding
  int randomPercent = 20;  // share of random cards among the player's
  // Who plays the positions: the classic opponent, or master with the models
  // in models (the widow decision and put-back too) searching searchWorlds deals.
  bool master = false;
  std::string models;
  int searchWorlds = 32;
  // Play data: label each position with the card its player chose rather than
  // the open-hand solver's, for a policy of how real players play.
  bool playedLabels = false;
};

// World net: random mid-round positions labelled by the exact solver's outcome for each seat.
void generateWorldData(const GenerateOptions& options);
// Hand net: holdings labelled by the bands of the soloist's points over several played-out deals.
void generateHandData(const GenerateOptions& options);
// Play net: positions labelled by the card the exact solver plays with every
// hand open, or with playedLabels every position of whole rounds labelled by
// the card its player chose.
void generatePlayData(const GenerateOptions& options);

}  // namespace tolvan::train
