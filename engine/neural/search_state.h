// One sampled position inside the search: every hand known, the trick in
// progress, the points so far. Its tricks always use the default rules, so
// inside the search must-beat is off and must-trump-when-void is on.
#pragma once

#include <array>
#include <cstdint>

#include "ai/belief.h"
#include "rules/controller.h"
#include "rules/trick.h"

namespace tolvan {

struct SearchState {
  Hands hands;
  Trick trick;
  SeatPoints points{};
  int soloist = 0;

  // The memo key: the hands, the trick's leader and cards, the soloist's points.
  struct Key {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  int toPlay() const {
    if (trick.plays.empty()) return trick.leader;
    return (trick.plays.back().seat + 1) % 3;
  }
  bool isOver() const { return hands[0].empty() && hands[1].empty() && hands[2].empty(); }
  CardList legalFor(int seat) const {
    const CardList& hand = hands[static_cast<std::size_t>(seat)];
    return trick.plays.empty() ? hand : legalFollows(hand, trick, trick.rules);
  }
  int soloistPoints() const { return points[static_cast<std::size_t>(soloist)]; }
  std::array<CardMask, 3> masks() const {
    return {Belief::maskOf(hands[0]), Belief::maskOf(hands[1]), Belief::maskOf(hands[2])};
  }

  void play(int seat, Card card);

  Key key() const { return keyWith(soloistPoints()); }
  // The key of the same cards with other soloist points in its place.
  Key keyWith(int soloistTotal) const;
  // The same key as text: "A,B,C" with A = mask0 + mask1*2^24, B = mask2 + t*2^24, C the soloist's points.
  std::string keyText() const;
};

struct SearchKeyHash {
  std::size_t operator()(const SearchState::Key& k) const noexcept {
    return static_cast<std::size_t>((k.a * 0x9E3779B97F4A7C15ull) ^ (k.b + (k.a >> 29)));
  }
};

}  // namespace tolvan
