#include <gtest/gtest.h>

#include "arena.h"
#include "round_play.h"
#include "rules/scoring.h"

namespace tolvan::cli {
namespace {

TEST(Arena, AStrengthAgainstItselfIsEven) {
  const ArenaResult r = runArena(strengthNamed("hard"), strengthNamed("hard"), 20, 0);
  EXPECT_EQ(r.deals, 20);
  EXPECT_DOUBLE_EQ(r.a.mean, r.b.mean);
  EXPECT_DOUBLE_EQ(r.a.soloist, r.b.soloist);
  EXPECT_EQ(r.diff, 0.0);
  EXPECT_EQ(r.lo, 0.0);
  EXPECT_EQ(r.hi, 0.0);
  EXPECT_EQ(r.a.widowTaken, 1.0);  // the classic seat always takes
}

TEST(Arena, SwappingTheSidesNegatesTheDifference) {
  const ArenaResult r = runArena(strengthNamed("normal"), strengthNamed("easy"), 30, 7);
  const ArenaResult s = runArena(strengthNamed("easy"), strengthNamed("normal"), 30, 7);
  EXPECT_DOUBLE_EQ(r.a.mean, s.b.mean);
  EXPECT_DOUBLE_EQ(r.b.defender, s.a.defender);
  EXPECT_DOUBLE_EQ(r.diff, -s.diff);
  EXPECT_DOUBLE_EQ(r.hi, -s.lo);
  EXPECT_LT(r.lo, r.diff);
  EXPECT_GT(r.hi, r.diff);
}

// One deal scored by hand: each side's nine seat-rounds over the six plays.
TEST(Arena, OneDealIsScoredPerSeatRound) {
  const Strength& x = strengthNamed("hard");
  const Strength& y = strengthNamed("easy");
  double sumX = 0, sumY = 0;
  for (const Strength* alone : {&x, &y}) {
    for (int seat = 0; seat < 3; ++seat) {
      std::array<const Strength*, 3> seats{};
      for (int s = 0; s < 3; ++s) seats[static_cast<std::size_t>(s)] = s == seat ? alone : (alone == &x ? &y : &x);
      const HandOutcome o = playFirstRound(5, seats).outcome;
      for (int s = 0; s < 3; ++s) {
        (seats[static_cast<std::size_t>(s)] == &x ? sumX : sumY) += outcomeValue(o.soloistPoints, s == o.soloist);
      }
    }
  }
  const ArenaResult r = runArena(x, y, 1, 5);
  EXPECT_DOUBLE_EQ(r.a.mean, sumX / 9);
  EXPECT_DOUBLE_EQ(r.b.mean, sumY / 9);
  EXPECT_DOUBLE_EQ(r.diff, (sumX - sumY) / 9);
}

}  // namespace
}  // namespace tolvan::cli
