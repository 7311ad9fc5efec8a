#include <gtest/gtest.h>

#include <algorithm>

#include "arena.h"
#include "neural/outcome.h"
#include "neural/search_state.h"
#include "neural/solver.h"
#include "args.h"
#include "decision_kinds.h"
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

// A strength that borrows another's answer at one spot plays as itself
// everywhere else: borrowed from itself it changes nothing, and borrowed from
// a strength that decides that spot alike it changes nothing either.
TEST(Arena, BorrowingChangesOnlyTheSpotItNames) {
  const Strength& normal = strengthNamed("normal");
  const Strength& easy = strengthNamed("easy");
  const Strength& hard = strengthNamed("hard");
  for (const DecisionSpot& spot : kDecisionSpots) {
    const ArenaResult self = runArena(borrowing(hard, hard, spot), hard, 40, 3);
    EXPECT_EQ(self.diff, 0.0) << spot.name;
  }
  // Normal and Easy differ only where Normal wins tricks or draws trumps:
  // a defender's lead is the lowest card for both, a soloist's lead is not.
  const ArenaResult plain = runArena(normal, easy, 200, 3);
  const auto spot = [](DecisionKind kind, bool soloist) {
    return *std::find_if(kDecisionSpots.begin(), kDecisionSpots.end(),
                         [&](const DecisionSpot& s) { return s.kind == kind && s.soloist == soloist; });
  };
  EXPECT_EQ(runArena(borrowing(normal, easy, spot(DecisionKind::lead, false)), easy, 200, 3).perDeal, plain.perDeal);
  EXPECT_NE(runArena(borrowing(normal, easy, spot(DecisionKind::lead, true)), easy, 200, 3).perDeal, plain.perDeal);
}

TEST(Oracle, PlaysInTheArenaAlone) {
  for (const Strength& s : strengths()) EXPECT_NE(s.name, "oracle");
  EXPECT_THROW(strengthNamed("oracle"), UsageError);
  EXPECT_THROW(seatsNamed("oracle,hard,hard"), UsageError);
  EXPECT_EQ(arenaStrengthNamed("oracle").name, "oracle");
  EXPECT_EQ(arenaStrengthNamed("hard").name, "hard");
}

// With every seat an oracle each play is one of the solver's best cards for
// the seat to move; ties between them go to points, so the line may end on
// other card points than the solver's own first-card line.
TEST(Oracle, ThreeOraclesPlayOnlyTheSolversBestCards) {
  const Strength& oracle = arenaStrengthNamed("oracle");
  const PlayedRound round = playFirstRound(0, {&oracle, &oracle, &oracle});
  const HandOutcome& o = round.outcome;
  PascalRandom random(0);
  const Deal deal = Deal::next(random);

  SearchState state;
  state.hands = deal.hands;
  state.soloist = o.soloist;
  CardList& hand = state.hands[static_cast<std::size_t>(o.soloist)];
  CardList outOfPlay = deal.widow;
  if (o.take) {
    for (Card c : deal.widow) hand.push_back(c);
    outOfPlay = std::get<DiscardDecision>(round.decisions.at(1)).cards;
    for (Card c : outOfPlay) hand.erase(std::find(hand.begin(), hand.end(), c));
  }
  for (Card c : outOfPlay) state.points[static_cast<std::size_t>(o.soloist)] += c.points();
  state.trick = Trick{.leader = highestDiamondHolder(state.hands), .rules = GameRules{}, .plays = {}};
  // Every play, kept memo and all, has the best value the solver sees for the
  // seat to move.
  int plays = 0;
  for (const Decision& d : round.decisions) {
    const auto* played = std::get_if<PlayDecision>(&d);
    if (!played) continue;
    const int p = state.toPlay();
    const auto valueOf = [&](Card c) {
      SearchState copy = state;
      copy.play(p, c);
      return outcomeValue(copy.soloistPoints() + ExactSolver().soloPointsFromHere(copy), p == state.soloist);
    };
    int best = valueOf(state.legalFor(p).front());
    for (Card c : state.legalFor(p)) best = std::min(best, valueOf(c));
    EXPECT_EQ(valueOf(played->card), best) << "play " << plays;
    state.play(p, played->card);
    ++plays;
  }
  EXPECT_EQ(plays, 21);
}

}  // namespace
}  // namespace tolvan::cli
