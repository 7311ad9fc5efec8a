// What one seat may know about where the cards are. A set of cards is a
// CardMask (rules/card.h). The seat's own hand is exact; the other two
// seats may hold any card not yet seen, narrowed by the voids their plays show.
#pragma once

#include <array>
#include <cstdint>

#include "rules/card.h"
#include "rules/controller.h"
#include "rules/trick.h"

namespace tolvan {

class Belief {
 public:
  explicit Belief(int seat) : seat(seat) { reset(); }

  void reset();
  void startRound(const CardList& known, const CardList& hand);
  // trick holds the cards played before this one (empty when it leads).
  void observePlay(int player, Card card, const Trick& trick);
  // The player holds no card of group.
  void markVoid(int player, Suit group);

  CardMask unknown() const { return kFullDeck & ~accountedFor; }

  // The belief of ctx.seat, rebuilt from the round so far.
  static Belief forContext(const PlayContext& ctx, const CardList& known);

  static constexpr CardMask bit(Card card) { return cardBit(card); }
  static constexpr CardMask maskOf(const CardList& cards) { return cardMask(cards); }
  static constexpr CardList cardsOf(CardMask mask) { return cardsIn(mask); }

  int seat;
  std::array<CardMask, 3> possible{};
  std::array<int, 3> count{};
  CardMask accountedFor = 0;

  friend bool operator==(const Belief&, const Belief&) = default;
};

// Every card of a group: the twelve trumps for Suit::clubs, else the plain suit's four.
CardMask groupMask(Suit group);

}  // namespace tolvan
