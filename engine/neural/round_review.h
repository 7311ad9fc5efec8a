// A round looked at again once it is over, with every hand open: the round
// walked decision by decision from its deal, and for one seat's decisions the
// exact solver's verdict. A line is judged by the marks the scoring gives the
// seat's side (from the marks before the round), then by that side's card
// points; every player plays exactly from the decision on, as the solver does.
#pragma once

#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

#include "neural/solver.h"
#include "rules/controller.h"
#include "rules/decision.h"
#include "rules/deck.h"

namespace tolvan {

// What a round needs to be played again: its cards, every decision in order,
// the rules and the marks it was scored from.
struct PlayedRound {
  Deal deal;
  DecisionList decisions;
  GameRules rules;
  Marks marksBefore{};
  friend bool operator==(const PlayedRound&, const PlayedRound&) = default;
};

// The decisions do not make a whole round of that deal under those rules.
struct RoundReviewError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Judging was asked to stop (RoundReviewer::setStop) before its verdict was found.
struct RoundReviewStopped {};

// The deal of round `round` (0 for the first) of a match dealt from seed alone.
Deal dealOfRound(std::int64_t seed, int round);

enum class StepKind { widow, putBack, play };

// One decision as it was made, with the table before it.
struct RoundStep {
  StepKind kind = StepKind::play;
  int seat = 0;
  Decision decision;
  Hands hands;         // before the decision; during the put-back the owner's holds the widow too
  CardList widow;
  Trick trick;         // the trick in progress before a card
  int trickIndex = -1; // -1 before the first trick
  SeatPoints points{};
  int soloist = 0;     // the widow's owner
  CardList legal;      // the cards that could be played
};

// Every decision of the round in order; throws RoundReviewError when the
// decisions are not a whole round of the deal.
std::vector<RoundStep> roundSteps(const PlayedRound& round);

struct ReviewLine {
  int marks = 0;          // the marks the seat's side takes; negative when a sweep wiped them
  int soloistPoints = 0;  // the soloist's card points at the end
  int sidePoints(bool soloist) const { return soloist ? soloistPoints : 120 - soloistPoints; }
  friend bool operator==(const ReviewLine&, const ReviewLine&) = default;
};

struct Verdict {
  int step = 0;  // index into roundSteps
  StepKind kind = StepKind::play;
  bool soloist = false;  // the judged seat is the soloist
  ReviewLine chosen;     // along the decision made
  ReviewLine best;       // along the best decision
  // The widow question: each answer's line (taking means the best put-back after it).
  ReviewLine take, refuse;
  bool bestIsTake = false;
  CardList bestPutBack;  // the widow question (when taking) and the put-back
  Card bestCard{};       // a card

  int marksCost() const { return chosen.marks - best.marks; }
  int pointsCost() const { return best.sidePoints(soloist) - chosen.sidePoints(soloist); }
  bool isBest() const { return marksCost() == 0 && pointsCost() <= 0; }
};

// Judges one seat's decisions of a round. One solver serves the whole round:
// a position's value depends only on its key, and the soloist is fixed.
class RoundReviewer {
 public:
  RoundReviewer(PlayedRound round, int seat);

  const std::vector<RoundStep>& steps() const { return _steps; }
  // The steps at which the seat decided, in order.
  const std::vector<int>& judgedSteps() const { return _judged; }
  // The verdict on the decision of step `step`, which must be the seat's.
  Verdict verdict(int step);
  // Looked at between solves: once it holds, verdict() throws RoundReviewStopped,
  // so a worker that is dropped stops within one solve rather than one verdict.
  void setStop(const std::atomic<bool>* stop) { _stop = stop; }
  // The positions the solver has solved so far, for benchmarks.
  std::size_t positionsSolved() const { return _solver.positionsSolved(); }

 private:
  bool _better(const ReviewLine& a, const ReviewLine& b, bool soloist) const;
  ReviewLine _line(int soloistPoints) const;
  // The first lead after this put-back (or refusal), with the soloist's points.
  SearchState _firstLead(const Hands& hands, int soloistPoints) const;
  // The round played out exactly from the first lead after this put-back (or refusal).
  ReviewLine _solvedRound(const Hands& hands, int soloistPoints);
  void _checkStop() const;
  struct PutBack {
    CardList cards;
    Hands hands;                     // after it
    std::optional<ReviewLine> line;  // solved when it could be the best, or when asked
  };
  // Every choice of three of the owner's ten cards.
  std::vector<PutBack>& _putBacks();
  const ReviewLine& _lineOf(PutBack& putBack);
  // The first best put-back; a choice that cannot beat the best so far is not solved.
  const PutBack& _bestPutBack();
  // The put-back made, when the round has one.
  PutBack* _chosenPutBack();

  PlayedRound _round;
  int _seat;
  std::vector<RoundStep> _steps;
  std::vector<int> _judged;
  ExactSolver _solver;
  std::optional<std::vector<PutBack>> _putBackList;
  const PutBack* _best = nullptr;
  const std::atomic<bool>* _stop = nullptr;
};

}  // namespace tolvan
