// A quick paired test of the master strength while training: each deal is
// played once with three baseline seats and three times with master alone in
// one seat; master's outcome in a seat is compared with the baseline's in the
// same seat of the same deal. Lower is better.
#pragma once

#include <cstdint>
#include <string>

namespace tolvan::train {

struct DuelOptions {
  std::string models;       // folder with hand.bin, world.bin, play.bin
  std::string baseline = "hard";
  int deals = 200;
  std::int64_t seed = 1;
  int worlds = 32;
};

void runDuel(const DuelOptions& options);

}  // namespace tolvan::train
