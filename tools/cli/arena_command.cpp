#include <cstdio>
#include <iostream>
#include <optional>

#include "arena.h"
#include "args.h"
#include "commands.h"
#include "decision_kinds.h"
#include "neural/master_seats.h"
#include "neural/neural_service.h"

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

// What a's own answers at one spot are worth against b's answers there: a
// minus (a with b's answer at the spot), both against b, paired per deal.
struct SpotWorth {
  const DecisionSpot* spot;
  double borrowedDiff;  // (a with b's answer) minus b
  Interval own;         // positive: a's own answers there cost it marks
};

std::vector<SpotWorth> worthBySpot(const Strength& a, const Strength& b, const ArenaResult& plain, int deals,
                                   std::int64_t seed) {
  std::vector<SpotWorth> out;
  for (const DecisionSpot& spot : kDecisionSpots) {
    const Strength mixed = borrowing(a, b, spot);
    const ArenaResult r = runArena(mixed, b, deals, seed);
    std::vector<double> own(plain.perDeal.size());
    for (std::size_t i = 0; i < own.size(); ++i) own[i] = plain.perDeal[i] - r.perDeal[i];
    out.push_back({&spot, r.diff, intervalOf(own)});
  }
  return out;
}

void printWorth(const Strength& a, const Strength& b, const std::vector<SpotWorth>& rows) {
  std::printf("%s's own answer minus %s's, one kind of decision at a time (marks per deal, lower is better)\n",
              std::string(a.name).c_str(), std::string(b.name).c_str());
  std::printf("%-24s %12s %10s %22s\n", "", "mixed minus", "own", "95% interval");
  for (const SpotWorth& w : rows) {
    std::printf("%-24s %+12.4f %+10.4f %+10.4f .. %+.4f\n", std::string(w.spot->name).c_str(), w.borrowedDiff,
                w.own.mean, w.own.lo, w.own.hi);
  }
}

}  // namespace

// Strength a against strength b on the same deals, each alone in every seat.
// --worlds sets how many worlds master searches; --bound X also plays X
// against b on the same deals and gives the share of X's margin over b that a
// reaches: (a minus b) / (X minus b). --by-kind also plays a with b's answer
// at one kind of decision at a time and prices a's own answers there.
int arenaCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--a", "--b", "--deals", "--seed", "--worlds", "--bound"}, {"--json", "--by-kind"});
  const std::int64_t worlds = args.integer("--worlds", 32);
  if (worlds < 1 || worlds > 100'000) throw UsageError("--worlds must be between 1 and 100000");
  const Strength master = masterWithWorlds(static_cast<int>(worlds));
  const Strength previous = previousMasterWithWorlds(static_cast<int>(worlds));
  const Strength open = openMasterWithWorlds(static_cast<int>(worlds));
  const auto named = [&](const std::string& option) -> const Strength& {
    const Strength& s = arenaStrengthNamed(args.text(option));
    if (s.name == master.name) return master;
    if (s.name == open.name) return open;
    return s.name == previous.name ? previous : s;
  };
  const Strength& a = named("--a");
  const Strength& b = named("--b");
  const Strength* x = args.has("--bound") ? &named("--bound") : nullptr;
  // Without its models master plays as the classic seat; an arena would then
  // quietly measure something else under master's name.
  const auto uses = [&](const Strength& m) { return a.name == m.name || b.name == m.name || (x && x->name == m.name); };
  if ((uses(master) || uses(open)) && !shippedNeuralModel()) {
    std::fprintf(stderr, "master's models do not load from %s\n", shippedModelFolder().c_str());
    return 1;
  }
  if (uses(previous) && !previousNeuralModel()) {
    std::fprintf(stderr, "master-prev's models do not load from %s\n", previousModelFolder().c_str());
    return 1;
  }
  const std::int64_t deals = args.integer("--deals");
  if (deals < 1 || deals > 10'000'000) throw UsageError("--deals must be between 1 and 10000000");
  const std::int64_t seed = args.integer("--seed", 0);

  const ArenaResult r = runArena(a, b, static_cast<int>(deals), seed);
  std::optional<ArenaResult> bound;
  if (x) bound = runArena(*x, b, static_cast<int>(deals), seed);
  const double share = bound && bound->diff != 0 ? r.diff / bound->diff : 0;
  const std::vector<SpotWorth> worth =
      args.has("--by-kind") ? worthBySpot(a, b, r, static_cast<int>(deals), seed) : std::vector<SpotWorth>{};

  if (!args.has("--json")) {
    printTable(a, b, r, seed);
    if (x) {
      printTable(*x, b, *bound, seed);
      std::printf("%s reaches %.1f%% of the margin of %s over %s\n", std::string(a.name).c_str(), 100.0 * share,
                  std::string(x->name).c_str(), std::string(b.name).c_str());
    }
    if (!worth.empty()) printWorth(a, b, worth);
    return 0;
  }
  const auto resultJson = [](const Strength& a, const Strength& b, const ArenaResult& r) {
    Json out = Json::object();
    out["deals"] = r.deals;
    out["a"] = sideJson(a.name, r.a);
    out["b"] = sideJson(b.name, r.b);
    out["diff"] = Json::object({{"mean", r.diff}, {"lo", r.lo}, {"hi", r.hi}});
    out["roundsPerSecond"] = r.roundsPerSecond;
    return out;
  };
  Json out = resultJson(a, b, r);
  if (x) {
    out["bound"] = resultJson(*x, b, *bound);
    out["share"] = share;
  }
  if (!worth.empty()) {
    Json rows = Json::array();
    for (const SpotWorth& w : worth) {
      rows.push_back(Json::object({{"spot", w.spot->name},
                                   {"mixedDiff", w.borrowedDiff},
                                   {"own", Json::object({{"mean", w.own.mean}, {"lo", w.own.lo}, {"hi", w.own.hi}})}}));
    }
    out["byKind"] = rows;
  }
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace tolvan::cli
