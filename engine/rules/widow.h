// Who owns the widow (the holder of the highest jack in play) and which
// cards its owner may put back.
#pragma once

#include <array>
#include <optional>

#include "rules/card.h"
#include "rules/rules.h"

namespace tolvan {

struct Widow {
  // Jacks are looked at clubs, spades, hearts, diamonds; one lying in the widow is skipped.
  static int owner(const std::array<CardList, 3>& hands, const CardList& widow);
  // The jack that made a seat the owner: the highest jack in its hand, in the
  // same order. None for a hand without a jack.
  static std::optional<Card> decidingJack(const CardList& ownerHand);
};

enum class PutBackRefusal { wrongCount, notInHand };

// Why cards may not be put back from hand (the owner's hand with the widow in
// it), or none when they are widowSize cards of it.
std::optional<PutBackRefusal> putBackRefusal(const CardList& hand, const CardList& cards, const GameRules& rules);

}  // namespace tolvan
