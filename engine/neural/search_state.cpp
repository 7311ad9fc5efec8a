/*
 * Advances a position by one card and packs positions into two-word keys for the solver's memos.
 * The seat must hold the card it plays, and a completed trick is emptied at once, so the keys meet
 * tricks of two cards at most.
 */
#include "neural/search_state.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace tolvan {

void SearchState::play(int seat, Card card) {
  CardList& hand = hands[static_cast<std::size_t>(seat)];
  auto* it = std::find(hand.begin(), hand.end(), card);
  assert(it != hand.end());
  hand.erase(it);
  trick.add(seat, card);
  if (trick.complete()) {
    // The winner and points must be read before the plays are cleared.
    const int winner = trick.winner()->seat;
    points[static_cast<std::size_t>(winner)] += trick.points();
    trick.plays.clear();
    trick.leader = winner;
  }
}

namespace {

std::uint64_t trickCode(const Trick& trick) {
  std::uint64_t t = static_cast<std::uint64_t>(trick.leader);
  // Base 25 keeps order and count distinct: leader 1 with card 7 gives 1 * 25 + 7 = 32.
  for (const PlayedCard& p : trick.plays) t = t * 25 + static_cast<std::uint64_t>(p.card.number());
  return t;
}

}  // namespace

SearchState::Key SearchState::keyWith(int soloistTotal) const {
  const auto m = masks();
  const std::uint64_t a = m[0] + (static_cast<std::uint64_t>(m[1]) << 24);
  const std::uint64_t b = m[2] + (trickCode(trick) << 24);
  // Two-card trick codes stay below 2^24, so they end under bit 48, where the soloist's total
  // begins.
  return {a, b | (static_cast<std::uint64_t>(soloistTotal) << 48)};
}

std::string SearchState::keyText() const {
  const auto m = masks();
  const std::uint64_t a = m[0] + (static_cast<std::uint64_t>(m[1]) << 24);
  const std::uint64_t b = m[2] + (trickCode(trick) << 24);
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(soloistPoints());
}

}  // namespace tolvan
