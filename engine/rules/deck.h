// The shuffle and the fixed pattern in which the shuffled slots become three
// hands and the widow.
#pragma once

#include <array>
#include <span>

#include "rules/card.h"
#include "rules/rng.h"

namespace tolvan {

using Slots = std::array<Card, kDeckSize>;

struct Deck {
  // Places each card, in list order, into the t-th empty slot for a drawn t.
  // One shuffle of the full deck consumes exactly 24 draws.
  static Slots shuffledSlots(std::span<const Card, kDeckSize> cards, PascalRandom& random);
};

struct Deal {
  std::array<CardList, 3> hands;
  CardList widow;

  static Deal fromSlots(const Slots& slots);
  // The next deal of a match: the canonical deck shuffled with the match generator.
  static Deal next(PascalRandom& random);

  friend bool operator==(const Deal&, const Deal&) = default;
};

}  // namespace tolvan
