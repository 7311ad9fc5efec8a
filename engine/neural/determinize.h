// Deals the cards a seat cannot see: its own hand stays, the unknown cards go
// to the other two seats within what the belief allows them and in the number
// each still holds. Cards nobody may take (the widow, a put-back) stay undealt.
#pragma once

#include <optional>

#include "ai/belief.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

class Determinizer {
 public:
  explicit Determinizer(PascalRandom random) : random(random) {}

  // None when greedy dealing leaves a seat short of allowed cards; the caller
  // draws again.
  std::optional<Hands> deal(const Belief& belief);

  PascalRandom random;
};

}  // namespace tolvan
