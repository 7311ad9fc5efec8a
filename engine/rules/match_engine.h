// MatchEngine plays rounds under one set of rules until a player's marks reach
// the limit. It deals every round from the match generator, scores it, reports
// a RoundRecord, and hands out a snapshot at the start of every further round;
// it can also start in the middle of a match from a snapshot and a replay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "async/task.h"
#include "rules/hand_engine.h"
#include "rules/rng.h"

namespace tolvan {

inline constexpr int kRoundLimit = 500;

struct RoundRecord {
  int soloistSeat = 0;
  bool widowTaken = false;
  int soloistPoints = 0;
  int pairPoints = 0;
  Marks marksBefore{};
  Marks marksAfter{};

  Marks delta() const {
    return {marksAfter[0] - marksBefore[0], marksAfter[1] - marksBefore[1], marksAfter[2] - marksBefore[2]};
  }
  Json toJson() const;
  friend bool operator==(const RoundRecord&, const RoundRecord&) = default;
};

// The start of a round: with that round's decisions it is a saved match.
struct MatchSnapshot {
  std::int64_t seed = 0;
  int round = 0;  // rounds already finished
  Marks marks{};
  GameRules rules;
  friend bool operator==(const MatchSnapshot&, const MatchSnapshot&) = default;
};

struct MatchResult {
  std::optional<int> tolvan;  // none when the round limit ended the match
  Marks marks{};
};

struct MatchEngineOptions {
  Seats controllers{};
  GameObserver* observer = nullptr;
  std::function<void(const MatchSnapshot&)> onSnapshot;
  DecisionList replay;
  std::optional<MatchSnapshot> snapshot;  // resume from here; its rules win
  PascalRandom* random = nullptr;         // already seeded from seed
  std::int64_t seed = 0;
  GameRules rules;
  // Deals round r (0 for the first) in place of the generator, when given.
  std::function<Deal(int round)> dealer;
};

class MatchEngine {
 public:
  explicit MatchEngine(MatchEngineOptions options);

  Task<MatchResult> run();

  // The decisions of the round being played; empty between rounds.
  const DecisionList& decisions() const;
  const std::vector<RoundRecord>& records() const { return _records; }
  const Marks& marks() const { return _marks; }
  const GameRules& rules() const { return _rules; }
  int round() const { return _round; }

 private:
  MatchEngineOptions _options;
  GameRules _rules;
  Marks _marks{};
  int _round = 0;
  std::unique_ptr<HandEngine> _hand;
  std::vector<RoundRecord> _records;
};

// Whether a seat with these marks has reached the table's limit: the match is lost.
bool reachesTolvan(int marks, const GameRules& rules);
// The seat that loses: the most marks at or past the limit, the lower seat on a tie.
std::optional<int> matchLoser(const Marks& marks, const GameRules& rules);

}  // namespace tolvan
