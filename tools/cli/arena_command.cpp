#include <cstdio>
#include <iostream>

#include "arena.h"
#include "args.h"
#include "commands.h"

namespace tolvan::cli {
namespace {

Json sideJson(std::string_view name, const ArenaSide& side) {
  Json j = Json::object();
  j["name"] = name;
  j["mean"] = side.mean;
  j["soloist"] = side.soloist;
  j["defender"] = side.defender;
  j["widowTaken"] = side.widowTaken;
  return j;
}

void printTable(const Strength& a, const Strength& b, const ArenaResult& r, std::int64_t seed) {
  std::printf("arena: %s against %s, %d deals (round 0 of the matches seeded %lld..%lld), %d rounds\n",
              std::string(a.name).c_str(), std::string(b.name).c_str(), r.deals, static_cast<long long>(seed),
              static_cast<long long>(seed + r.deals - 1), 6 * r.deals);
  std::printf("marks per seat-round, lower is better\n");
  std::printf("%-10s %9s %9s %9s %12s\n", "", "mean", "soloist", "defender", "widow taken");
  for (const auto& [name, side] : {std::pair{a.name, r.a}, std::pair{b.name, r.b}}) {
    std::printf("%-10s %9.4f %9.4f %9.4f %11.1f%%\n", std::string(name).c_str(), side.mean, side.soloist,
                side.defender, 100.0 * side.widowTaken);
  }
  std::printf("%s minus %s per deal: %+.4f (95%% interval %+.4f .. %+.4f)\n", std::string(a.name).c_str(),
              std::string(b.name).c_str(), r.diff, r.lo, r.hi);
  std::printf("%.0f rounds per second\n", r.roundsPerSecond);
}

}  // namespace

// Strength a against strength b on the same deals, each alone in every seat.
int arenaCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--a", "--b", "--deals", "--seed"}, {"--json"});
  const Strength& a = strengthNamed(args.text("--a"));
  const Strength& b = strengthNamed(args.text("--b"));
  const std::int64_t deals = args.integer("--deals");
  if (deals < 1 || deals > 10'000'000) throw UsageError("--deals must be between 1 and 10000000");
  const std::int64_t seed = args.integer("--seed", 0);

  const ArenaResult r = runArena(a, b, static_cast<int>(deals), seed);
  if (!args.has("--json")) {
    printTable(a, b, r, seed);
    return 0;
  }
  Json out = Json::object();
  out["deals"] = r.deals;
  out["a"] = sideJson(a.name, r.a);
  out["b"] = sideJson(b.name, r.b);
  out["diff"] = Json::object({{"mean", r.diff}, {"lo", r.lo}, {"hi", r.hi}});
  out["roundsPerSecond"] = r.roundsPerSecond;
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace tolvan::cli
