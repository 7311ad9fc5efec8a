#include "rules/deck.h"

namespace tolvan {

Slots Deck::shuffledSlots(std::span<const Card, kDeckSize> cards, PascalRandom& random) {
  Slots slots{};
  std::array<bool, kDeckSize> filled{};
  int free = kDeckSize;
  for (const Card card : cards) {
    const std::uint64_t r = random.step();
    const int t = static_cast<int>((r * static_cast<std::uint64_t>(free)) >> 32);
    int seen = 0;
    for (int slot = 0; slot < kDeckSize; ++slot) {
      if (filled[slot]) continue;
      if (seen == t) {
        slots[slot] = card;
        filled[slot] = true;
        break;
      }
      ++seen;
    }
    --free;
  }
  return slots;
}

Deal Deal::fromSlots(const Slots& slots) {
  // Slot numbers counted from 1: two rounds to the seats and one card to the
  // widow, three times over, then a last round to the seats.
  static constexpr int kSeatSlots[3][7] = {
      {1, 4, 8, 11, 15, 18, 22}, {2, 5, 9, 12, 16, 19, 23}, {3, 6, 10, 13, 17, 20, 24}};
  static constexpr int kWidowSlots[3] = {7, 14, 21};
  Deal deal;
  for (int seat = 0; seat < 3; ++seat) {
    for (int slot : kSeatSlots[seat]) deal.hands[seat].push_back(slots[slot - 1]);
  }
  for (int slot : kWidowSlots) deal.widow.push_back(slots[slot - 1]);
  return deal;
}

Deal Deal::next(PascalRandom& random) { return fromSlots(Deck::shuffledSlots(kCanonicalCards, random)); }

}  // namespace tolvan
