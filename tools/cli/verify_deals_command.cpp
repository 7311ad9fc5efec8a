#include <iostream>

#include "args.h"
#include "commands.h"
#include "fairness/fair_deal.h"
#include "rules/match_save.h"

namespace tolvan::cli {

// Checks an online match's "seedReveal" against the commitment its
// "gameStarted" carried, and prints every deal the revealed secret makes, so
// that a player can compare them with the hands they were dealt.
int verifyDealsCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--commitment", "--seed", "--salt", "--rounds"}, {});
  const std::string salt = args.text("--salt");
  const std::int64_t seed = args.integer("--seed");
  const std::int64_t rounds = args.integer("--rounds", 1);
  if (rounds < 1 || rounds > 500) throw UsageError("--rounds must be between 1 and 500");
  if (!fairDeal(salt, 0)) throw UsageError("--salt must be the 64 hex digits of the reveal");
  const bool committed = seedCommitment(seed, salt) == args.text("--commitment");
  Json out = Json::object();
  out["commitment"] = committed;
  out["seed"] = seed == computerSeedOf(salt);
  Json deals = Json::array();
  for (int r = 0; r < rounds; ++r) {
    const Deal deal = *fairDeal(salt, r);
    Json d = Json::object();
    d["round"] = r;
    d["hands"] = Json::array({cardsToJson(deal.hands[0]), cardsToJson(deal.hands[1]), cardsToJson(deal.hands[2])});
    d["widow"] = cardsToJson(deal.widow);
    deals.push_back(d);
  }
  out["deals"] = deals;
  std::cout << out.dump() << '\n';
  return committed && out["seed"].get<bool>() ? 0 : 1;
}

}  // namespace tolvan::cli
