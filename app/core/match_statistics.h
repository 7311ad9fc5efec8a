// The person's record against the computer, kept in the preferences store
// under keys of their own ("stats_<strength>_<field>", each a decimal number)
// beside the match in progress ("stats_match": its seed, strength and round
// records as JSON). Every round scored updates both in one write, keyed by the
// round's number, so a replayed or undone round replaces its earlier count and
// a match resumed after a crash counts once. The best and the worst finished
// match of each strength keep their match record ("stats_<strength>_best_record",
// "…_worst_record", the .tolvan text) while they stay the best and the worst.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_difficulty.h"
#include "record/match_record.h"
#include "rules/match_engine.h"

namespace tolvan {

struct StrengthTotals {
  int played = 0;
  int finished = 0;
  int abandoned = 0;
  int tolvan = 0;  // finished with the person as the tolvan
  int won = 0;     // finished with another seat as the tolvan
  int hinted = 0;  // matches in which the person asked for a hint
  int soloRounds = 0;
  int soloMarks = 0;  // marks the person took in those rounds (a sweep counts negative)
  int defenderRounds = 0;
  int defenderMarks = 0;
  std::optional<int> best;   // the person's fewest final marks in a finished match
  std::optional<int> worst;  // the most

  friend bool operator==(const StrengthTotals&, const StrengthTotals&) = default;
};

// The match the statistics follow now.
struct TrackedMatch {
  std::int64_t seed = 0;
  AiDifficulty strength = AiDifficulty::normal;
  bool counted = true;  // false for a match that was running when the statistics were reset
  bool hinted = false;
  bool over = false;
  std::vector<RoundRecord> rounds;  // index = round number

  // The stored text; a damaged or foreign one decodes to none.
  static std::optional<TrackedMatch> decode(std::string_view text);
  std::string encode() const;

  friend bool operator==(const TrackedMatch&, const TrackedMatch&) = default;
};

using AllTotals = std::array<StrengthTotals, 4>;  // index = AiDifficulty

// Which of the finished matches: the fewest final marks or the most.
enum class KeptMatch { best, worst };

// The sum over every strength; best and worst over all of them.
StrengthTotals combinedTotals(const AllTotals& totals);
// Average marks per round, or none without rounds.
std::optional<double> averageMarks(int marks, int rounds);

class MatchStatistics {
 public:
  // What is stored; a damaged value reads as its default and nothing else is lost.
  static AllTotals load();
  static std::optional<TrackedMatch> trackedMatch();

  // A local match is shown: a seed not followed yet starts a new match (and
  // closes an unfinished earlier one as abandoned); the same seed again is
  // the same match, resumed or undone.
  static void matchStarted(std::int64_t seed, AiDifficulty strength);
  static void roundScored(std::int64_t seed, AiDifficulty strength, int round, const RoundRecord& record);
  // record is the whole match, or none when it is not known from the first
  // round (resumed after a restart); a new best or worst keeps it.
  static void matchFinished(std::int64_t seed, AiDifficulty strength, const MatchResult& result,
                            const std::optional<MatchRecord>& record = std::nullopt);
  static void hintUsed(std::int64_t seed, AiDifficulty strength);
  // Every total back to zero and every kept record gone; a match in progress
  // is not counted any more.
  static void reset();
  // The record kept of the best or worst match of the "All" column of totals:
  // none when no match finished, when that match's record is not known
  // (resumed after a restart, or finished before records were kept) or when
  // the stored one is damaged or is not of that match.
  static std::optional<MatchRecord> keptRecord(const AllTotals& totals, KeptMatch which);
};

}  // namespace tolvan
