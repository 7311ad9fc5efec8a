// The seat factory: the computer player of a strength (0 Easy .. 3 Master)
// for one seat of one match. Seats answer through Tasks, so a strength that
// searches on a worker pool hands its answer back to the loop without ever
// blocking it.
#pragma once

#include <functional>
#include <memory>

#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan::server {

using SeatFactory = std::function<std::unique_ptr<PlayerController>(int aiSkill, PascalRandom& random)>;

std::unique_ptr<PlayerController> computerSeat(int aiSkill, PascalRandom& random);

}  // namespace tolvan::server
