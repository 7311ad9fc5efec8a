// Who owns the widow: the holder of the highest jack in play.
#pragma once

#include <array>
#include <optional>

#include "rules/card.h"

namespace tolvan {

struct Widow {
  // Jacks are looked at clubs, spades, hearts, diamonds; one lying in the widow is skipped.
  static int owner(const std::array<CardList, 3>& hands, const CardList& widow);
  // The jack that made a seat the owner: the highest jack in its hand, in the
  // same order. None for a hand without a jack.
  static std::optional<Card> decidingJack(const CardList& ownerHand);
};

}  // namespace tolvan
