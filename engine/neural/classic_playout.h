// The rest of a sampled round played out by the classic opponent in every
// seat. Each seat answers from its own view, as the round engine asks it: its
// hand, the tricks so far, and the cards out of play only while it is the
// soloist (its put-back). Open cards never steer a choice, so a line's value
// carries none of the all-seeing bias of solving the deal.
#pragma once

#include <functional>

#include "rules/controller.h"

namespace tolvan {

// A seat's card in place of the classic one, or none to let the classic seat
// answer. It is told the whole sampled position.
using PlayoutOverride = std::function<std::optional<Card>(const PlayContext& ctx, const Hands& hands)>;

// The soloist's final points when ctx.seat plays card in the sampled deal and
// the round is then played out. The cards of no hand and no trick are the
// soloist's put-back. override, when given, is asked first for ctx.seat's
// later cards.
int classicPlayout(const PlayContext& ctx, const Hands& deal, Card card, const PlayoutOverride& override = {});

}  // namespace tolvan
