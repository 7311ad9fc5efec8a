#include "neural/determinize.h"

namespace tolvan {

std::optional<Hands> Determinizer::deal(const Belief& belief) {
  const int s = belief.seat;
  // Step 1. The seat's own hand is known; the others need their counts from the unseen cards.
  Hands hands;
  hands[static_cast<std::size_t>(s)] = Belief::cardsOf(belief.possible[static_cast<std::size_t>(s)]);
  std::array<int, 3> need = belief.count;
  need[static_cast<std::size_t>(s)] = 0;
  std::array<CardMask, 3> allowed = belief.possible;
  CardMask pool = belief.unknown();

  for (;;) {
    // Step 2. Done when every seat has its count.
    if (need[0] <= 0 && need[1] <= 0 && need[2] <= 0) return hands;
    // Step 3. The card with the fewest seats that may still take it, lowest number first.
    int chosen = 0;
    int fewest = 0;
    for (int n = 1; n <= kDeckSize && fewest != 1; ++n) {
      const CardMask b = CardMask{1} << (n - 1);
      if (!(pool & b)) continue;
      int e = 0;
      for (int k = 0; k < 3; ++k) {
        if (k != s && need[static_cast<std::size_t>(k)] > 0 && (allowed[static_cast<std::size_t>(k)] & b)) ++e;
      }
      if (e >= 1 && (chosen == 0 || e < fewest)) {
        chosen = n;
        fewest = e;
      }
    }
    // Step 4. A card no seat may take: this belief has no deal.
    if (chosen == 0) return std::nullopt;
    const CardMask b = CardMask{1} << (chosen - 1);
    // Step 5. A seat is drawn with probability proportional to its need.
    std::array<int, 2> candidates{};
    int count = 0;
    int total = 0;
    for (int k = 0; k < 3; ++k) {
      if (k != s && need[static_cast<std::size_t>(k)] > 0 && (allowed[static_cast<std::size_t>(k)] & b)) {
        candidates[static_cast<std::size_t>(count++)] = k;
        total += need[static_cast<std::size_t>(k)];
      }
    }
    const std::uint32_t r = random.step();
    std::int64_t t = static_cast<std::int64_t>((static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(total)) >> 32);
    int to = candidates[0];
    for (int i = 0; i < count; ++i) {
      t -= need[static_cast<std::size_t>(candidates[static_cast<std::size_t>(i)])];
      if (t < 0) {
        to = candidates[static_cast<std::size_t>(i)];
        break;
      }
    }
    // Step 6. Give it the card.
    hands[static_cast<std::size_t>(to)].push_back(cardOf(chosen));
    need[static_cast<std::size_t>(to)] -= 1;
    for (CardMask& a : allowed) a &= ~b;
    pool &= ~b;
  }
}

}  // namespace tolvan
