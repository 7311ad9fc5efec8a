// Stored rules as the settings read them: bounded JSON, then the rules
// reader, which fails only with FormatError; rules it accepts are ones the
// engine plays, and they round-trip through their JSON object.
#include "fuzz_check.h"
#include "rules/outside_json.h"
#include "rules/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  const auto json = parseOutsideJson(fuzz::text(data, size));
  if (!json) return 0;
  GameRules rules;
  try {
    rules = GameRules::fromJson(*json);
  } catch (const FormatError& e) {
    fuzz::check(e.source().size() < 200, "an error message shows a bounded excerpt");
    return 0;
  }
  fuzz::check(rules.cardsPerHand == 7 && rules.widowSize == 3, "accepted rules are the deal the engine plays");
  fuzz::check(rules.tolvanMarks > 0, "accepted rules can be lost");
  fuzz::check(GameRules::fromJson(rules.toJson()) == rules, "rules round-trip through JSON");
  return 0;
}
