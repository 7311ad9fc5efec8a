// The perfect-information bound for the arena: a seat that is shown the whole
// deal and answers every question with the exact solver, as if every card were
// face up. No seat of the game can play like this; the arena measures how much
// of its margin a real strength reaches.
#pragma once

#include <optional>

#include "neural/solver.h"
#include "rules/controller.h"
#include "rules/deck.h"

namespace tolvan::cli {

class OracleSeat : public PlayerController {
 public:
  explicit OracleSeat(Deal deal) : _deal(std::move(deal)) {}

  // Solves the round from its first lead after every put-back and after a
  // refusal; takes the widow unless refusing is strictly better.
  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  // The solver's card, all hands known.
  Task<Card> play(PlayContext context) override;

 private:
  // A line's outcome value for the seat that chooses, and the soloist's final
  // card points along it. Among lines of one value the seat prefers more points
  // for its side: the solver assumes exact opponents, and against real ones a
  // band that looks settled can still turn on those points.
  struct Line {
    int value = 0;
    int soloistPoints = 0;
    bool betterThan(const Line& other, bool forSoloist) const;
  };
  struct Choice {
    CardList putBack;
    Line line;  // for the soloist
  };
  Choice _bestPutBack(const CardList& hand, const CardList& widow, int seat);
  // The soloist's line when the round is played out exactly from the first
  // lead: the hands after the put-back, the put-back's or the widow's points
  // already with the soloist.
  Line _solvedRound(const Hands& hands, int soloist, int soloistPoints);

  Deal _deal;
  std::optional<CardList> _putBack;
  // One memo for the whole round: a position's value depends only on what its
  // key holds (hands, trick, soloist's points), and the soloist is fixed.
  ExactSolver _solver;
};

}  // namespace tolvan::cli
