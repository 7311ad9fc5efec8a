// GameRules: the table's rule options, fixed when a match is dealt. Its JSON
// object is the one form in which rules are stored and exchanged.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "rules/format_error.h"

namespace tolvan {

using Json = nlohmann::ordered_json;

struct GameRules {
  int cardsPerHand = 7;
  int widowSize = 3;
  int drawBand = 60;
  int lowPenaltyMax = 30;
  int midPenaltyMax = 59;
  int lowPenaltyMarks = 4;
  int midPenaltyMarks = 2;
  int sweepPoints = 120;
  int tolvanMarks = 12;
  bool mustBeat = false;
  bool mustTrumpWhenVoid = true;

  Json toJson() const;
  // Missing or null keys take the defaults; throws FormatError with the fixed message.
  static GameRules fromJson(const Json& object);
  GameRules copyWith(std::optional<bool> mustBeat = std::nullopt,
                     std::optional<bool> mustTrumpWhenVoid = std::nullopt) const;

  friend bool operator==(const GameRules&, const GameRules&) = default;
};

}  // namespace tolvan
