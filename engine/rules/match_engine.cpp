/*
 * Runs a match as a loop of deal, HandEngine round, scoring and loser check, ending when a seat
 * reaches the mark limit or at kRoundLimit. The steps share the marks and the round number, and a
 * snapshot given at the start sets both, together with its rules.
 */
#include "rules/match_engine.h"

#include "rules/scoring.h"

namespace tolvan {

Json RoundRecord::toJson() const {
  Json j = Json::object();
  j["soloistSeat"] = soloistSeat;
  j["widowTaken"] = widowTaken;
  j["soloistPoints"] = soloistPoints;
  j["pairPoints"] = pairPoints;
  j["marksBefore"] = marksBefore;
  j["marksAfter"] = marksAfter;
  return j;
}

MatchEngine::MatchEngine(MatchEngineOptions options) : _options(std::move(options)), _rules(_options.rules) {
  if (_options.snapshot) {
    _rules = _options.snapshot->rules;
    _round = _options.snapshot->round;
    _marks = _options.snapshot->marks;
  }
}

// The hand is dropped once its round is scored without a loser; after the deciding round it stays,
// so that round's decisions remain readable.
const DecisionList& MatchEngine::decisions() const {
  static const DecisionList kNone;
  return _hand ? _hand->decisions() : kNone;
}

bool reachesTolvan(int marks, const GameRules& rules) { return marks >= rules.tolvanMarks; }

std::optional<int> matchLoser(const Marks& marks, const GameRules& rules) {
  std::optional<int> loser;
  for (int seat = 0; seat < 3; ++seat) {
    // The strict comparison keeps the lower seat on a tie: with a limit of 10, marks {10, 12, 12}
    // give seat 1.
    if (reachesTolvan(marks[seat], rules) && (!loser || marks[seat] > marks[*loser])) loser = seat;
  }
  return loser;
}

Task<MatchResult> MatchEngine::run() {
  const Scoring scoring(_rules);
  PascalRandom& random = *_options.random;
  // A resumed match deals the finished rounds again and throws them away.
  if (!_options.dealer) {
    // Every deal takes 24 draws, so resuming at round 3 uses up 72 and the generator stands where
    // that round's deal begins.
    for (int r = 0; r < _round; ++r) Deal::next(random);
  }

  DecisionList replay = std::move(_options.replay);
  while (_round < kRoundLimit) {
    Deal deal = _options.dealer ? _options.dealer(_round) : Deal::next(random);
    const Marks marksBefore = _marks;
    _hand = std::make_unique<HandEngine>(_options.controllers, std::move(deal), _marks, *_options.observer,
                                         std::move(replay), _round, _rules);
    // A moved-from list has no guaranteed content; emptying it makes later rounds start without a
    // replay.
    replay.clear();
    const HandOutcome outcome = co_await _hand->run();
    scoring.applyRound(outcome.defenders, _marks, outcome.pairPoints, outcome.soloistPoints, outcome.soloist);

    RoundRecord record{outcome.soloist, outcome.take, outcome.soloistPoints, outcome.pairPoints, marksBefore, _marks};
    _records.push_back(record);
    co_await _options.observer->onRoundScored(record);

    if (const auto loser = matchLoser(_marks, _rules)) {
      co_await _options.observer->onRoundFinished();
      co_return MatchResult{loser, _marks};
    }
    _hand.reset();
    ++_round;
    if (_options.onSnapshot) _options.onSnapshot(MatchSnapshot{_options.seed, _round, _marks, _rules});
  }
  co_await _options.observer->onRoundFinished();
  co_return MatchResult{std::nullopt, _marks};
}

}  // namespace tolvan
