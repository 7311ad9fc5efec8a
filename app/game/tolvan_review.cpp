#include "game/tolvan.h"

namespace tolvan {

// A local match deals from its seed alone, so the round's cards follow from it.
std::optional<PlayedRound> Tolvan::roundInPlay() const {
  if (_options.network || !_engine || !_snapshot) return std::nullopt;
  const int round = _snapshot->round;
  const Deal deal = _options.dealer ? _options.dealer(round) : dealOfRound(_options.seed, round);
  return PlayedRound{deal, _engine->decisions(), _rules, _snapshot->marks};
}

}  // namespace tolvan
