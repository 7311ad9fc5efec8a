/*
 * Answers two questions with the engine's own rules and prints the answer as JSON: what a seeded
 * generator deals in a given round, and which cards of a hand may follow a trick. Both commands
 * read their words through Args and refuse bad values before they compute anything.
 */
#include <iostream>

#include "args.h"
#include "commands.h"
#include "rules/deck.h"
#include "rules/match_save.h"
#include "rules/rules.h"
#include "rules/trick.h"

namespace tolvan::cli {

// The deal of round R of a match seeded S: a fresh generator advanced by R deals.
int dealCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--seed", "--round"}, {});
  const std::int64_t seed = args.integer("--seed");
  const std::int64_t round = args.integer("--round", 0);
  if (round < 0 || round > 1'000'000) throw UsageError("--round must be between 0 and 1000000");
  PascalRandom random(seed);
  // Round 2 is reached by making and dropping the deals of rounds 0 and 1. Only deals draw from
  // the generator here; in matchCommand the seats share it, so later deals there can differ.
  for (std::int64_t r = 0; r < round; ++r) Deal::next(random);
  const Deal deal = Deal::next(random);
  Json out = Json::object();
  out["hands"] = Json::array({cardsToJson(deal.hands[0]), cardsToJson(deal.hands[1]), cardsToJson(deal.hands[2])});
  out["widow"] = cardsToJson(deal.widow);
  std::cout << out.dump() << '\n';
  return 0;
}

// The legal cards of a hand for a trick played in the given order.
int legalCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--hand", "--trick"}, {"--must-beat", "--no-must-trump"});
  CardList hand;
  Trick trick;
  // One record serves hand and trick, so a card named in both is refused just like one repeated in
  // either.
  std::vector<bool> seen(25, false);
  const auto take = [&](int n) {
    // This lookup must come first, because n is used as an index into seen right after it.
    const auto card = cardByNumber(n);
    if (!card) throw UsageError("not a card number: " + std::to_string(n));
    if (seen[static_cast<std::size_t>(n)]) throw UsageError("card given twice: " + std::to_string(n));
    seen[static_cast<std::size_t>(n)] = true;
    return *card;
  };
  const std::vector<int> handNumbers = args.integers("--hand");
  const std::vector<int> trickNumbers = args.has("--trick") ? args.integers("--trick") : std::vector<int>{};
  if (handNumbers.empty()) throw UsageError("--hand needs at least one card");
  if (trickNumbers.size() > 2) throw UsageError("a trick to follow holds at most two cards");
  for (int n : handNumbers) hand.push_back(take(n));
  for (std::size_t i = 0; i < trickNumbers.size(); ++i) trick.add(static_cast<int>(i), take(trickNumbers[i]));
  // The two options work in opposite directions: with neither given, the first rule is off and the
  // second is on.
  const GameRules rules = GameRules{}.copyWith(args.has("--must-beat"), !args.has("--no-must-trump"));
  Json out = Json::array();
  for (Card c : legalFollows(hand, trick, rules)) out.push_back(c.number());
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace tolvan::cli
