/*
 * Builds a card's English name from two tables whose entries must stay in the enum order of Rank
 * and Suit.
 */
#include "rules/card.h"

namespace tolvan {

std::string cardName(Card c) {
  static const char* const kRanks[] = {"six", "jack", "queen", "king", "ten", "ace"};
  static const char* const kSuits[] = {"diamonds", "hearts", "spades", "clubs"};
  return std::string(kRanks[static_cast<int>(c.rank)]) + " of " + kSuits[static_cast<int>(c.suit)];
}

}  // namespace tolvan
