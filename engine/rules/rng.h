// The match's random generator: a 32-bit linear congruential generator. One
// object lives for a whole match; the deal and the classic opponents both draw
// from it, so their draws shape the deals of later rounds.
#pragma once

#include <cstdint>

namespace tolvan {

class PascalRandom {
 public:
  // Keeps the low 32 bits: a 64-bit time stamp is truncated, a negative seed
  // taken modulo 2^32.
  explicit PascalRandom(std::int64_t seed) : state(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seed))) {}

  // The raw 32-bit draw, for callers that scale it themselves.
  std::uint32_t step() {
    state = state * 134775813u + 1u;
    return state;
  }

  // A number in 0..n-1, for n >= 1.
  int next(int n) {
    return static_cast<int>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) * step()) >> 32);
  }

  std::uint32_t state;
};

}  // namespace tolvan
