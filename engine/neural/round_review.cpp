/*
 * Replays a played round and measures each decision of one seat against the best it could have
 * made. roundSteps feeds the recorded decisions to the round engine through three scripted seats,
 * which note the table before each answer. RoundReviewer keeps those steps, and verdict solves the
 * choices open at one of them, turning the soloist's final points into the seat's change of marks
 * with _line and ranking the results with _better. The put-backs and their solved lines are kept
 * between calls, so the widow and put-back verdicts share the work.
 */
#include "neural/round_review.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cassert>
#include <deque>

#include "async/manual_executor.h"
#include "neural/search_state.h"
#include "rules/hand_engine.h"
#include "rules/observer.h"
#include "rules/scoring.h"
#include "rules/widow.h"

namespace tolvan {

// Rounds count from 0: for round 2 two deals are drawn and dropped and the third is returned. The
// earlier deals must be drawn because all come from one random sequence.
Deal dealOfRound(std::int64_t seed, int round) {
  PascalRandom random(seed);
  for (int r = 0; r < round; ++r) Deal::next(random);
  return Deal::next(random);
}

namespace {

// The positions a put-back's bound may search before it is solved instead.
constexpr std::size_t kBoundBudget = 100;

// Answers every seat from the round's decisions and notes the table before
// each, so the round engine itself walks the round and no rule is copied here.
class ScriptedSeat : public PlayerController {
 public:
  // The three seats share one script and one list of steps, so decisions are used up in the order
  // the engine asks, whichever seat is asked. Script, steps and deal are held by reference and
  // must outlive the seat.
  ScriptedSeat(int seat, std::deque<Decision>& script, std::vector<RoundStep>& steps, const Deal& deal)
      : _seat(seat), _script(script), _steps(steps), _deal(deal), _widow(deal.widow) {}

  Task<bool> takeWidow(WidowContext context) override {
    const auto d = _take<TakeWidowDecision>();
    // No trick has begun, so the trick index is -1. The seat asked about the widow is recorded as
    // the soloist, whether it takes or refuses.
    RoundStep step{StepKind::widow, _seat, d, {}, _widow, {}, -1, {}, _seat, {}};
    step.hands = _deal.hands;
    step.hands[static_cast<std::size_t>(_seat)] = context.hand;
    _steps.push_back(step);
    co_return d.take;
  }

  Task<CardList> discard(DiscardContext context) override {
    const auto d = _take<DiscardDecision>();
    if (putBackRefusal(context.hand, d.cards, context.rules)) throw RoundReviewError("the put-back is not valid");
    RoundStep step{StepKind::putBack, _seat, d, _deal.hands, _widow, {}, -1, {}, _seat, {}};
    step.hands[static_cast<std::size_t>(_seat)] = context.hand;
    _steps.push_back(step);
    co_return d.cards;
  }

  Task<Card> play(PlayContext context) override {
    const auto d = _take<PlayDecision>();
    if (std::find(context.legal.begin(), context.legal.end(), d.card) == context.legal.end()) {
      throw RoundReviewError("a card is not legal");
    }
    // The step needs all three hands, as the solver later plays on from them with open cards.
    assert(context.hands);
    const int trickIndex = static_cast<int>(context.completedTricks.size());
    _steps.push_back({StepKind::play, _seat, d, *context.hands, _widow, context.trick, trickIndex, context.points,
                      context.soloist, context.legal});
    co_return d.card;
  }

 private:
  template <class D>
  D _take() {
    if (_script.empty()) throw RoundReviewError("the round has too few decisions");
    const D* d = std::get_if<D>(&_script.front());
    if (!d) throw RoundReviewError("a decision is not of the kind asked");
    // Copied before the pop, which destroys the element d points to.
    D found = *d;
    _script.pop_front();
    return found;
  }

  int _seat;
  std::deque<Decision>& _script;
  std::vector<RoundStep>& _steps;
  const Deal& _deal;  // the other seats hold their dealt cards until the first trick
  const CardList& _widow;
};

}  // namespace

std::vector<RoundStep> roundSteps(const PlayedRound& round) {
  std::deque<Decision> script(round.decisions.begin(), round.decisions.end());
  std::vector<RoundStep> steps;
  std::array<std::unique_ptr<ScriptedSeat>, 3> seats;
  for (int s = 0; s < 3; ++s) {
    seats[static_cast<std::size_t>(s)] = std::make_unique<ScriptedSeat>(s, script, steps, round.deal);
  }
  GameObserver observer;
  HandEngine engine({seats[0].get(), seats[1].get(), seats[2].get()}, round.deal, round.marksBefore, observer, {}, 0,
                    round.rules);
  ManualExecutor executor;
  runToEnd(executor, engine.run());
  // Every decision must have been asked for, so the steps match the decisions one to one.
  if (!script.empty()) throw RoundReviewError("the round has too many decisions");
  return steps;
}

// The steps are built from _round because the parameter has been moved from by then; _round must
// therefore be declared before _steps.
RoundReviewer::RoundReviewer(PlayedRound round, int seat)
    : _round(std::move(round)), _seat(seat), _steps(roundSteps(_round)) {
  for (std::size_t i = 0; i < _steps.size(); ++i) {
    if (_steps[i].seat == seat) _judged.push_back(static_cast<int>(i));
  }
}

// Fewer marks win, and equal marks are settled by more side points. A full tie is not better, so
// callers that go through choices in order keep the first.
bool RoundReviewer::_better(const ReviewLine& a, const ReviewLine& b, bool soloist) const {
  if (a.marks != b.marks) return a.marks < b.marks;
  return a.sidePoints(soloist) > b.sidePoints(soloist);
}

// The seat's change of marks when the soloist ends with these points, by the round's scoring.
ReviewLine RoundReviewer::_line(int soloistPoints) const {
  const int soloist = _steps.front().soloist;
  std::array<int, 2> defenders{};
  // The defenders are listed in seat order: soloist 1 gives seats 0 and 2.
  for (int s = 0, i = 0; s < 3; ++s) {
    if (s != soloist) defenders[static_cast<std::size_t>(i++)] = s;
  }
  Marks marks = _round.marksBefore;
  // The two sides share 120 points, so a soloist with 70 leaves the defenders 50. Scoring changes
  // a copy of the marks, and the difference for the reviewed seat is the result.
  Scoring(_round.rules).applyRound(defenders, marks, 120 - soloistPoints, soloistPoints, soloist);
  const auto seat = static_cast<std::size_t>(_seat);
  return {marks[seat] - _round.marksBefore[seat], soloistPoints};
}

void RoundReviewer::_checkStop() const {
  if (_stop && _stop->load()) throw RoundReviewStopped{};
}

// The leader is looked up anew for each set of hands, because putting back a high diamond can pass
// the first lead to another seat. The soloist starts with the points given, which count in the
// final total.
SearchState RoundReviewer::_firstLead(const Hands& hands, int soloistPoints) const {
  SearchState state;
  state.hands = hands;
  state.trick = Trick{highestDiamondHolder(hands), _round.rules, {}};
  state.soloist = _steps.front().soloist;
  state.points[static_cast<std::size_t>(state.soloist)] = soloistPoints;
  return state;
}

ReviewLine RoundReviewer::_solvedRound(const Hands& hands, int soloistPoints) {
  _checkStop();
  // The solver's result covers only the points still to be won, so those already held are added.
  return _line(soloistPoints + _solver.soloPointsFromHere(_firstLead(hands, soloistPoints)));
}

// Lexicographic order over the ten cards as the put-back saw them.
std::vector<RoundReviewer::PutBack>& RoundReviewer::_putBacks() {
  // Built once and never resized afterwards: _best and the result of _chosenPutBack point into
  // this list.
  if (_putBackList) return *_putBackList;
  _putBackList.emplace();
  const RoundStep& widow = _steps.front();
  const auto owner = static_cast<std::size_t>(widow.soloist);
  CardList all = widow.hands[owner];
  for (Card c : widow.widow) all.push_back(c);
  const int n = static_cast<int>(all.size());
  const int keep = n - static_cast<int>(widow.widow.size());
  std::vector<bool> out(static_cast<std::size_t>(n), false);
  // The marks start at the front and prev_permutation moves them back: with ten cards and a widow
  // of three, positions 0 1 2 come first, then 0 1 3, for 120 choices in all.
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(widow.widow.size()), true);
  // Every choice of widow-size positions i < j < k, in lexicographic order.
  do {
    Hands hands = widow.hands;
    CardList& rest = hands[owner];
    rest.clear();
    CardList putBack;
    for (int m = 0; m < n; ++m) (out[static_cast<std::size_t>(m)] ? putBack : rest).push_back(all[static_cast<std::size_t>(m)]);
    assert(static_cast<int>(rest.size()) == keep);
    _putBackList->push_back({putBack, hands, std::nullopt});
  } while (std::prev_permutation(out.begin(), out.end()));
  return *_putBackList;
}

// Each put-back is solved at most once; the points of its cards count for the soloist from the
// start.
const ReviewLine& RoundReviewer::_lineOf(PutBack& putBack) {
  if (!putBack.line) putBack.line = _solvedRound(putBack.hands, cardPoints(putBack.cards));
  return *putBack.line;
}

// The first of the best put-backs in their order. The one made, when there is
// one, is solved first: it is often near the best, and every other choice is
// then asked only whether it beats the best so far (or equals it and comes
// earlier); one whose line provably does not is passed over without solving.
// Whatever the order of solving, the put-back kept is the same.
const RoundReviewer::PutBack& RoundReviewer::_bestPutBack() {
  if (_best) return *_best;
  std::vector<PutBack>& all = _putBacks();
  if (PutBack* chosen = _chosenPutBack()) {
    _lineOf(*chosen);
    _best = chosen;
  }
  for (PutBack& p : all) {
    if (&p == _best) continue;
    // Both pointers lie in the same list, so comparing them compares the order of the put-backs.
    const bool earlier = _best && &p < _best;
    if (_best && !p.line) {
      ExactSolver::Totals wins;
      // Marks each final total of the soloist that would replace the present best. The table is
      // made again for each put-back, since both the best and the tie rule may have changed.
      for (int t = 0; t <= 120; ++t) {
        const ReviewLine line = _line(t);
        wins[static_cast<std::size_t>(t)] = _better(line, *_best->line, true) || (earlier && line == *_best->line);
      }
      _checkStop();
      if (!_solver.mayEndAmong(_firstLead(p.hands, cardPoints(p.cards)), wins, kBoundBudget)) continue;
    }
    const ReviewLine& line = _lineOf(p);
    if (!_best || _better(line, *_best->line, true) || (earlier && line == *_best->line)) _best = &p;
  }
  return *_best;
}

// Null when the widow was refused, as no put-back then follows the first step. Both sides are
// sorted by number because the player may have named the cards in another order.
RoundReviewer::PutBack* RoundReviewer::_chosenPutBack() {
  if (_steps.size() < 2 || _steps[1].kind != StepKind::putBack) return nullptr;
  CardList chosen = std::get<DiscardDecision>(_steps[1].decision).cards;
  std::sort(chosen.begin(), chosen.end(), [](Card a, Card b) { return a.number() < b.number(); });
  for (PutBack& p : _putBacks()) {
    CardList cards = p.cards;
    std::sort(cards.begin(), cards.end(), [](Card a, Card b) { return a.number() < b.number(); });
    if (cards == chosen) return &p;
  }
  return nullptr;
}

Verdict RoundReviewer::verdict(int index) {
  const RoundStep& step = _steps[static_cast<std::size_t>(index)];
  assert(step.seat == _seat);
  Verdict v;
  v.step = index;
  v.kind = step.kind;
  v.soloist = _seat == step.soloist;
  switch (step.kind) {
    case StepKind::widow: {
      const PutBack& take = _bestPutBack();
      v.take = *take.line;
      v.bestPutBack = take.cards;
      // A refused widow leaves the dealt hands as they are, and its points are counted for the
      // soloist.
      v.refuse = _solvedRound(step.hands, cardPoints(step.widow));
      // A tie counts in favour of taking.
      v.bestIsTake = !_better(v.refuse, v.take, true);
      const bool took = std::get<TakeWidowDecision>(step.decision).take;
      // Taking is valued by the best put-back, not the one made, so a poor put-back weighs only on
      // its own step.
      v.chosen = took ? v.take : v.refuse;
      v.best = v.bestIsTake ? v.take : v.refuse;
      break;
    }
    case StepKind::putBack: {
      const PutBack& best = _bestPutBack();
      PutBack* chosen = _chosenPutBack();
      assert(chosen);
      v.chosen = _lineOf(*chosen);
      v.best = *best.line;
      v.bestPutBack = best.cards;
      break;
    }
    case StepKind::play: {
      SearchState state;
      state.hands = step.hands;
      state.trick = step.trick;
      state.points = step.points;
      state.soloist = step.soloist;
      const Card played = std::get<PlayDecision>(step.decision).card;
      bool found = false;
      for (Card c : step.legal) {
        _checkStop();
        SearchState copy = state;
        copy.play(_seat, c);
        // soloistPoints is read after the card is played, so a trick this card completes is
        // already counted.
        const ReviewLine line = _line(copy.soloistPoints() + _solver.soloPointsFromHere(copy));
        // The replay has checked that the played card is legal, so the loop meets it and chosen
        // gets set.
        if (c == played) v.chosen = line;
        // Among equal cards the first legal one stays bestCard, so a played card can equal the
        // best line and still differ from bestCard.
        if (!found || _better(line, v.best, v.soloist)) {
          v.best = line;
          v.bestCard = c;
          found = true;
        }
      }
      break;
    }
  }
  return v;
}

}  // namespace tolvan
