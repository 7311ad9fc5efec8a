#include "strengths.h"

#include "ai/ai_seats.h"
#include "args.h"
#include "neural/master_seats.h"
#include "oracle_seat.h"

namespace tolvan::cli {
namespace {

Strength difficulty(AiDifficulty d) {
  return {nameOf(d), [d](PascalRandom& random) { return controllerFor(d, random); }};
}

Strength master() { return masterWithWorlds(32); }

}  // namespace

const std::vector<Strength>& strengths() {
  static const std::vector<Strength> table = {
      difficulty(AiDifficulty::easy),
      difficulty(AiDifficulty::normal),
      difficulty(AiDifficulty::hard),
      master(),
  };
  return table;
}

// Neural with the shipped models (no deadline: deterministic), the classic
// seat when they do not load. Its generator starts from the match generator's
// state when the seat is made, so each match searches its own way.
Strength masterWithWorlds(int worlds) {
  return {nameOf(AiDifficulty::master), [worlds](PascalRandom& random) {
            return localMasterSeat(shippedNeuralModel(), random.state, random, worlds);
          }};
}

// The previous master's models, kept beside the tools (never shipped), read once.
std::string previousModelFolder() { return TOLVAN_PREVIOUS_MODEL_DIR; }

NeuralModel* previousNeuralModel() {
  static std::optional<NeuralModel> model = [] {
    const AssetReader read = modelFolderReader(previousModelFolder());
    return NeuralModel::tryFromBytes(read("hand.bin"), read("play.bin"), read("world.bin"));
  }();
  return model ? &*model : nullptr;
}

// The previous master: its own models and the search as it was before it
// (and its solver) broke ties between lines of equal marks by the side's card
// points.
Strength previousMasterWithWorlds(int worlds) {
  return {"master-prev", [worlds](PascalRandom& random) {
            const SearchLimits limits{.budget = SearchLimits::kNoDeadline,
                                      .maxWorlds = worlds,
                                      .pointsTieBreak = 0,
                                      .solverTieBreak = false,
                                      .playoutSoloist = 0,
                                      .playoutDefence = 0};
            return localMasterSeat(previousNeuralModel(), random.state, random, limits);
          }};
}

// Master judging every line with the sampled deal's cards open, as it did
// before it played lines out with the classic seats.
Strength openMasterWithWorlds(int worlds) {
  return {"master-open", [worlds](PascalRandom& random) {
            const SearchLimits limits{
                .budget = SearchLimits::kNoDeadline, .maxWorlds = worlds, .playoutSoloist = 0, .playoutDefence = 0};
            return localMasterSeat(shippedNeuralModel(), random.state, random, limits);
          }};
}

const Strength& arenaStrengthNamed(std::string_view name) {
  static const Strength oracle = {"oracle", {}, [](const Deal& deal) { return std::make_unique<OracleSeat>(deal); }};
  static const Strength previous = previousMasterWithWorlds(32);
  static const Strength open = openMasterWithWorlds(32);
  if (name == oracle.name) return oracle;
  if (name == previous.name) return previous;
  if (name == open.name) return open;
  for (const Strength& s : strengths()) {
    if (s.name == name) return s;
  }
  throw UsageError("unknown strength " + std::string(name) + " (one of " + strengthNames() + ", " +
                   std::string(oracle.name) + ", " + std::string(previous.name) + ", " +
                   std::string(open.name) + ")");
}

const Strength& strengthNamed(std::string_view name) {
  for (const Strength& s : strengths()) {
    if (s.name == name) return s;
  }
  throw UsageError("unknown strength " + std::string(name) + " (one of " + strengthNames() + ")");
}

std::array<const Strength*, 3> seatsNamed(const std::string& list) {
  std::array<const Strength*, 3> seats{};
  std::size_t start = 0;
  for (std::size_t seat = 0; seat < 3; ++seat) {
    const std::size_t comma = list.find(',', start);
    if ((seat < 2) != (comma != std::string::npos)) throw UsageError("--seats needs three strengths: " + list);
    seats[seat] = &strengthNamed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma + 1;
  }
  return seats;
}

std::string strengthNames() {
  std::string names;
  for (const Strength& s : strengths()) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

}  // namespace tolvan::cli
