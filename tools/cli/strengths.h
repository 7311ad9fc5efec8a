// The computer strengths the tools can seat, as a table: each entry makes one
// seat for a match whose generator is given, exactly as the game makes it.
// A new strength is one more row; match, arena and bench read only this table.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "neural/model.h"
#include "rules/controller.h"
#include "rules/deck.h"
#include "rules/rng.h"

namespace tolvan::cli {

struct Strength {
  std::string_view name;
  std::function<std::unique_ptr<PlayerController>(PascalRandom&)> make;
  // Set instead of make for a seat that is shown the whole deal.
  std::function<std::unique_ptr<PlayerController>(const Deal&)> makeSeeingDeal = {};
};

// Every strength the tools know, weakest first.
const std::vector<Strength>& strengths();
// Throws UsageError for a name that is not in the table.
const Strength& strengthNamed(std::string_view name);
// "a,b,c": three strengths, one per seat.
std::array<const Strength*, 3> seatsNamed(const std::string& list);
std::string strengthNames();

// The arena's strengths: the table above, the perfect-information bound
// `oracle`, which sees every hand and so plays nowhere else, and
// `master-prev`, the master of the previous release, kept so that every change
// to master is measured against it on the same deals, and `master-open`,
// today's master judging every line with the sampled cards open.
const Strength& arenaStrengthNamed(std::string_view name);
// Master searching a given number of worlds (no deadline).
Strength masterWithWorlds(int worlds);
// The previous master searching a given number of worlds (no deadline), and
// its models (none when they do not load).
Strength previousMasterWithWorlds(int worlds);
// Master without play-outs searching a given number of worlds (no deadline).
Strength openMasterWithWorlds(int worlds);
NeuralModel* previousNeuralModel();
std::string previousModelFolder();

}  // namespace tolvan::cli
