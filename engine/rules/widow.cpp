/*
 * Searches the card lists for the jack that decides who owns the widow, and checks the cards that
 * are to be put back into it.
 */
#include "rules/widow.h"

#include <algorithm>

namespace tolvan {

int Widow::owner(const std::array<CardList, 3>& hands, const CardList& widow) {
  for (Suit suit : {Suit::clubs, Suit::spades, Suit::hearts, Suit::diamonds}) {
    const Card jack{suit, Rank::jack};
    if (std::find(widow.begin(), widow.end(), jack) != widow.end()) continue;
    for (int seat = 0; seat < 3; ++seat) {
      if (std::find(hands[seat].begin(), hands[seat].end(), jack) != hands[seat].end()) return seat;
    }
  }
  // Reached when no hand holds a jack that counts; seat 0 is the fallback.
  return 0;
}

std::optional<Card> Widow::decidingJack(const CardList& ownerHand) {
  for (Suit suit : {Suit::clubs, Suit::spades, Suit::hearts, Suit::diamonds}) {
    const Card jack{suit, Rank::jack};
    if (std::find(ownerHand.begin(), ownerHand.end(), jack) != ownerHand.end()) return jack;
  }
  return std::nullopt;
}

std::optional<PutBackRefusal> putBackRefusal(const CardList& hand, const CardList& cards, const GameRules& rules) {
  // The count is checked first, so it is the reason given even if a card is also foreign.
  if (static_cast<int>(cards.size()) != rules.widowSize) return PutBackRefusal::wrongCount;
  // Found cards leave this copy, so one card named twice fails the second time as notInHand.
  CardList rest = hand;
  for (Card c : cards) {
    auto it = std::find(rest.begin(), rest.end(), c);
    if (it == rest.end()) return PutBackRefusal::notInHand;
    rest.erase(it);
  }
  return std::nullopt;
}

}  // namespace tolvan
