// The rest of a sampled round played out by the classic opponent in every
// seat. Each seat answers from its own view, as the round engine asks it: its
// hand, the tricks so far, and the cards out of play only while it is the
// soloist (its put-back). Open cards never steer a choice, so a line's value
// carries none of the all-seeing bias of solving the deal.
#pragma once

#include "rules/controller.h"

namespace tolvan {

// The soloist's final points when ctx.seat plays card in the sampled deal and
// the round is then played out. The cards in no hand and no trick are the
// soloist's put-back.
int classicPlayout(const PlayContext& ctx, const Hands& deal, Card card);

}  // namespace tolvan
