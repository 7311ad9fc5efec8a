// A saved match: the snapshot of the round in progress plus every decision of
// that round so far. Resuming deals the round again and replays the decisions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/decision.h"
#include "rules/match_engine.h"

namespace tolvan {

struct MatchSave {
  MatchSnapshot snapshot;
  DecisionList decisions;

  std::string encode() const;
  // None for any text that is not a valid save; never throws.
  static std::optional<MatchSave> decode(std::string_view text);

  friend bool operator==(const MatchSave&, const MatchSave&) = default;
};

// Cards as their numbers, in order: the one outside form of a card list.
Json cardsToJson(const CardList& cards);

// {"t":"w","take":…}, {"t":"d","cards":[…]}, {"t":"p","card":n}
Json decisionToJson(const Decision& decision);
// Throws FormatError for anything but the three forms above.
Decision decisionFromJson(const Json& object);

// An integer JSON value as a 64-bit number, or none (floats and strings are not integers).
std::optional<std::int64_t> jsonInteger(const Json& value);

}  // namespace tolvan
