#include "game/tolvan.h"

namespace tolvan {

// A local match deals from its seed alone, so the round's cards follow from it.
std::optional<PlayedRound> Tolvan::roundInPlay() const {
  if (_options.network || !_engine || !_snapshot) return std::nullopt;
  return PlayedRound{dealOfRound(_options.seed, _snapshot->round), _engine->decisions(), _rules, _snapshot->marks};
}

}  // namespace tolvan
