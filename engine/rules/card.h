// The 24 cards. Inside the program a card is its suit and rank; outside it is
// its number 1..24, the position in the canonical list: 1..12 the plain cards
// (six, king, ten, ace of diamonds, hearts, spades), 13..24 the trumps from the
// king of clubs up to the six of clubs. Within a group the higher number wins.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rules/static_vector.h"

namespace tolvan {

enum class Suit : std::uint8_t { diamonds = 0, hearts = 1, spades = 2, clubs = 3 };
enum class Rank : std::uint8_t { six = 0, jack = 1, queen = 2, king = 3, ten = 4, ace = 5 };

constexpr int points(Rank rank) {
  constexpr int kPoints[] = {0, 2, 3, 4, 10, 11};
  return kPoints[static_cast<int>(rank)];
}

struct Card {
  Suit suit = Suit::diamonds;
  Rank rank = Rank::six;

  constexpr int number() const;
  constexpr int points() const { return tolvan::points(rank); }
  friend constexpr bool operator==(Card, Card) = default;
};

inline constexpr int kDeckSize = 24;

// The canonical list, entry n-1 holding card number n.
inline constexpr std::array<Card, kDeckSize> kCanonicalCards = {{
    {Suit::diamonds, Rank::six}, {Suit::diamonds, Rank::king}, {Suit::diamonds, Rank::ten},
    {Suit::diamonds, Rank::ace}, {Suit::hearts, Rank::six},    {Suit::hearts, Rank::king},
    {Suit::hearts, Rank::ten},   {Suit::hearts, Rank::ace},    {Suit::spades, Rank::six},
    {Suit::spades, Rank::king},  {Suit::spades, Rank::ten},    {Suit::spades, Rank::ace},
    {Suit::clubs, Rank::king},   {Suit::clubs, Rank::ten},     {Suit::clubs, Rank::ace},
    {Suit::diamonds, Rank::jack}, {Suit::hearts, Rank::jack},  {Suit::spades, Rank::jack},
    {Suit::clubs, Rank::jack},   {Suit::diamonds, Rank::queen}, {Suit::hearts, Rank::queen},
    {Suit::spades, Rank::queen}, {Suit::clubs, Rank::queen},   {Suit::clubs, Rank::six},
}};

namespace detail {
constexpr std::array<std::array<std::uint8_t, 6>, 4> numberTable() {
  std::array<std::array<std::uint8_t, 6>, 4> table{};
  for (int i = 0; i < kDeckSize; ++i) {
    const Card c = kCanonicalCards[i];
    table[static_cast<int>(c.suit)][static_cast<int>(c.rank)] = static_cast<std::uint8_t>(i + 1);
  }
  return table;
}
inline constexpr auto kNumberTable = numberTable();
}  // namespace detail

constexpr int Card::number() const {
  return detail::kNumberTable[static_cast<int>(suit)][static_cast<int>(rank)];
}

// The card with number n, or none outside 1..24.
constexpr std::optional<Card> cardByNumber(long long n) {
  if (n < 1 || n > kDeckSize) return std::nullopt;
  return kCanonicalCards[static_cast<std::size_t>(n - 1)];
}

// A card known to be valid, by number; for tables and tests.
constexpr Card cardOf(int n) { return kCanonicalCards[static_cast<std::size_t>(n - 1)]; }

constexpr bool isTrump(Card c) { return c.suit == Suit::clubs || c.rank == Rank::jack || c.rank == Rank::queen; }

// The suit a card follows as: every trump is in the trump group, shown as clubs.
constexpr Suit group(Card c) { return isTrump(c) ? Suit::clubs : c.suit; }

using CardList = StaticVector<Card, kDeckSize>;

// The card points of cards together: a widow, a put-back, a hand.
constexpr int cardPoints(const CardList& cards) {
  int sum = 0;
  for (Card c : cards) sum += c.points();
  return sum;
}

// A set of cards as a 24-bit mask, bit n-1 for card number n: the one
// convention of every set of cards kept as bits.
using CardMask = std::uint32_t;

inline constexpr CardMask kFullDeck = 0xFFFFFF;

constexpr CardMask cardBit(Card card) { return CardMask{1} << (card.number() - 1); }
constexpr CardMask cardMask(const CardList& cards) {
  CardMask mask = 0;
  for (Card c : cards) mask |= cardBit(c);
  return mask;
}
// The cards of a mask in number order; bits past the deck are ignored.
constexpr CardList cardsIn(CardMask mask) {
  CardList out;
  for (int n = 1; n <= kDeckSize; ++n) {
    if (mask & (CardMask{1} << (n - 1))) out.push_back(cardOf(n));
  }
  return out;
}

// A short English name such as "ace of hearts", for logs and test messages.
std::string cardName(Card c);

}  // namespace tolvan

template <>
struct std::hash<tolvan::Card> {
  std::size_t operator()(tolvan::Card c) const noexcept { return static_cast<std::size_t>(c.number()); }
};
