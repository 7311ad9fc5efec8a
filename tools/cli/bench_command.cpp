#include <chrono>
#include <cstdio>
#include <iostream>

#include "args.h"
#include "commands.h"
#include "round_play.h"

namespace tolvan::cli {
namespace {

// FNV-1a over the bytes of every decision: any change of play changes it.
class Signature {
 public:
  void add(std::uint8_t byte) {
    _hash ^= byte;
    _hash *= 16777619u;
  }
  void add(const Decision& d) {
    if (const auto* w = std::get_if<TakeWidowDecision>(&d)) {
      add('w');
      add(w->take ? 1 : 0);
    } else if (const auto* back = std::get_if<DiscardDecision>(&d)) {
      add('d');
      for (Card c : back->cards) add(static_cast<std::uint8_t>(c.number()));
    } else {
      add('p');
      add(static_cast<std::uint8_t>(std::get<PlayDecision>(d).card.number()));
    }
  }
  std::uint32_t value() const { return _hash; }

 private:
  std::uint32_t _hash = 2166136261u;
};

constexpr int kBenchDeals = 64;

}  // namespace

// Round 0 of the matches seeded 1..64, each played with every combination of
// the strengths in the three seats. Prints the number of decisions and their
// signature; the time goes to standard error, apart from the figures that must
// not change.
int benchCommand(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  const auto& table = strengths();
  const auto start = std::chrono::steady_clock::now();
  Signature signature;
  long decisions = 0;
  int rounds = 0;
  for (std::int64_t seed = 1; seed <= kBenchDeals; ++seed) {
    for (const Strength& s0 : table) {
      for (const Strength& s1 : table) {
        for (const Strength& s2 : table) {
          const PlayedRound round = playFirstRound(seed, {&s0, &s1, &s2});
          for (const Decision& d : round.decisions) signature.add(d);
          decisions += static_cast<long>(round.decisions.size());
          ++rounds;
        }
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Json out = Json::object();
  out["rounds"] = rounds;
  out["decisions"] = decisions;
  out["signature"] = signature.value();
  std::cout << out.dump() << '\n';
  std::fprintf(stderr, "bench: %d rounds, %ld decisions in %.3f s, %.0f decisions per second\n", rounds, decisions,
               seconds, seconds > 0 ? static_cast<double>(decisions) / seconds : 0.0);
  return 0;
}

}  // namespace tolvan::cli
