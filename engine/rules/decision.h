// The record of a round: every answer a seat gave, in order. A saved match
// replays these instead of asking the seats again.
#pragma once

#include <variant>
#include <vector>

#include "rules/card.h"

namespace tolvan {

struct TakeWidowDecision {
  bool take = false;
  friend bool operator==(const TakeWidowDecision&, const TakeWidowDecision&) = default;
};

struct DiscardDecision {
  CardList cards;
  friend bool operator==(const DiscardDecision&, const DiscardDecision&) = default;
};

struct PlayDecision {
  Card card;
  friend bool operator==(const PlayDecision&, const PlayDecision&) = default;
};

using Decision = std::variant<TakeWidowDecision, DiscardDecision, PlayDecision>;
using DecisionList = std::vector<Decision>;

}  // namespace tolvan
