// Who owns the widow: the holder of the highest jack in play.
#pragma once

#include <array>

#include "rules/card.h"

namespace tolvan {

struct Widow {
  // Jacks are looked at clubs, spades, hearts, diamonds; one lying in the widow is skipped.
  static int owner(const std::array<CardList, 3>& hands, const CardList& widow);
};

}  // namespace tolvan
