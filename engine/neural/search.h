// The sampling search of the master strength. It deals the hidden cards many
// times, plays every legal card out in each deal (the world net judges after
// the trick in progress; an exact memoized solver takes over for the last
// three cards) and picks the card with the best average. Values are marks for
// the deciding seat, so smaller is better.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "ai/belief.h"
#include "neural/determinize.h"
#include "neural/model.h"
#include "neural/search_state.h"
#include "neural/solver.h"
#include "rules/controller.h"

namespace tolvan {

struct SearchLimits {
  // kNoDeadline runs maxWorlds attempts whatever the time: deterministic play.
  static constexpr std::chrono::milliseconds kNoDeadline = std::chrono::milliseconds::max();

  std::chrono::milliseconds budget{400};
  int maxWorlds = 32;
  int minWorlds = 1;
  int exactCards = 3;
  // Among lines of equal marks, the one with more card points for the seat's
  // side is worth this much less per 120 points. The marks bands leave many
  // lines level, and a search that cannot tell them apart gives points away
  // that decide rounds against opponents who err. 0 judges by marks alone.
  double pointsTieBreak = 0.1;
  // The exact solver's own choices for every player break ties the same way.
  bool solverTieBreak = true;
  // A line's value comes this share from playing the round out with the
  // classic opponent in every seat, each from its own view, and the rest from
  // judging the sampled deal with every card open; one share for the soloist,
  // one for a defender. The play-outs take every other seat for a classic one:
  // a soloist that trusts them alone beats classic defenders but loses to
  // stronger ones, and defenders do best with a small share.
  double playoutSoloist = 0.5;
  double playoutDefence = 0.25;
};

struct CardScore {
  Card card;
  double score = 0;
  friend bool operator==(const CardScore&, const CardScore&) = default;
};

struct SearchResult {
  Card card;
  // Each legal card's average, in legal order; empty when no deal could be sampled.
  StaticVector<CardScore, kDeckSize> scores;
  int attempts = 0;
  int samples = 0;
};

class NeuralSearch {
 public:
  NeuralSearch(NeuralModel& model, GameRules rules, SearchLimits limits, Determinizer determinizer);

  SearchResult choose(const PlayContext& ctx, const Belief& belief, const Marks& marks);

  // The play net's card, for when no deal can be sampled.
  Card policyPick(const PlayContext& ctx, const Belief& belief, const Marks& marks);

  Determinizer& determinizer() { return _determinizer; }

 private:
  double _evaluateMove(const PlayContext& ctx, const Hands& deal, Card card);
  double _openValue(const PlayContext& ctx, const Hands& deal, Card card);
  double _playoutValue(const PlayContext& ctx, const Hands& deal, Card card);
  double _rollout(SearchState& state, int seat);
  Card _bestReply(const SearchState& state, int player, const CardList& legal);
  double _leafMarks(const SearchState& state, int seat);
  double _finalMarks(const SearchState& state, int seat) const;
  double _solve(const SearchState& state, int seat);
  static Trick _copyTrick(const Trick& trick);
  double _value(int soloistPoints, int seat, int soloist) const;

  NeuralModel& _model;
  GameRules _rules;
  SearchLimits _limits;
  Determinizer _determinizer;
  std::vector<float> _worldFeatures;
  std::vector<float> _playFeatures;
  ExactSolver _solver;
};

}  // namespace tolvan
