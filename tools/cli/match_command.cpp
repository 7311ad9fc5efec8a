#include <iostream>

#include "args.h"
#include "async/manual_executor.h"
#include "commands.h"
#include "rules/match_save.h"
#include "strengths.h"

namespace tolvan::cli {
namespace {

// With --log, one line per scored round: the round's decisions as a save
// writes them and the round's record.
class RoundLog : public GameObserver {
 public:
  explicit RoundLog(const MatchEngine*& engine) : _engine(engine) {}
  Task<> onRoundScored(RoundRecord record) override {
    Json decisions = Json::array();
    for (const Decision& d : _engine->decisions()) decisions.push_back(decisionToJson(d));
    Json line = Json::object();
    line["round"] = _engine->round();
    line["decisions"] = std::move(decisions);
    line["record"] = record.toJson();
    std::cout << line.dump() << '\n';
    co_return;
  }

 private:
  const MatchEngine*& _engine;
};

}  // namespace

// A whole new match between computer seats, made as the game makes them: all
// on the match's generator, so their random draws shape the later deals.
int matchCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--seed", "--seats"}, {"--log"});
  const std::int64_t seed = args.integer("--seed");
  const auto seats = seatsNamed(args.text("--seats"));

  PascalRandom random(seed);
  std::array<std::unique_ptr<PlayerController>, 3> controllers;
  for (std::size_t s = 0; s < 3; ++s) controllers[s] = seats[s]->make(random);
  const MatchEngine* running = nullptr;
  RoundLog log(running);
  GameObserver quiet;
  MatchEngine engine(MatchEngineOptions{{controllers[0].get(), controllers[1].get(), controllers[2].get()},
                                        args.has("--log") ? &log : &quiet,
                                        {},
                                        {},
                                        {},
                                        &random,
                                        seed,
                                        GameRules{},
                                        {}});
  running = &engine;
  ManualExecutor executor;
  const MatchResult result = runToEnd(executor, engine.run());

  Json last = Json::object();
  last["tolvan"] = result.tolvan ? Json(*result.tolvan) : Json(nullptr);
  last["marks"] = result.marks;
  last["rounds"] = engine.records().size();
  std::cout << last.dump() << '\n';
  return 0;
}

}  // namespace tolvan::cli
