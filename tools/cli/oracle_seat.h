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
  struct Choice {
    CardList putBack;
    int value = 0;  // the soloist's marks
  };
  Choice _bestPutBack(const CardList& hand, const CardList& widow, int seat);
  // The soloist's outcome value when the round is played out exactly from the
  // first lead: the hands after the put-back, the put-back's or the widow's
  // points already with the soloist.
  int _solvedRoundValue(const Hands& hands, int soloist, int soloistPoints);

  Deal _deal;
  std::optional<CardList> _putBack;
  // One memo for the whole round: a position's value depends only on what its
  // key holds (hands, trick, soloist's points), and the soloist is fixed.
  ExactSolver _solver;
};

}  // namespace tolvan::cli
