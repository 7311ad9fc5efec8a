// Where one strength wins or loses its marks, by kind of decision: a strength
// that plays as the base one except at one kind of decision, where it gives the
// donor's answer. The arena then prices the base's own answers of that kind.
#pragma once

#include <array>
#include <string_view>

#include "strengths.h"

namespace tolvan::cli {

enum class DecisionKind { widow, putBack, lead, second, third };

struct DecisionSpot {
  DecisionKind kind;
  bool soloist;
  std::string_view name;
};

// Every spot, the soloist's own questions first.
inline constexpr std::array<DecisionSpot, 8> kDecisionSpots = {{
    {DecisionKind::widow, true, "widow answer, soloist"},
    {DecisionKind::putBack, true, "put-back, soloist"},
    {DecisionKind::lead, true, "lead, soloist"},
    {DecisionKind::lead, false, "lead, defender"},
    {DecisionKind::second, true, "second, soloist"},
    {DecisionKind::second, false, "second, defender"},
    {DecisionKind::third, true, "third, soloist"},
    {DecisionKind::third, false, "third, defender"},
}};

// base everywhere but at spot, where donor answers. The base hears every
// question, so what it remembers of the round stays its own, except a put-back
// it did not choose.
Strength borrowing(const Strength& base, const Strength& donor, const DecisionSpot& spot);

}  // namespace tolvan::cli
