// A match record: a local match written down so it can be kept, shared and
// played again. It holds the rules, the deal number every round is dealt from,
// the seats' names and strengths, every decision of every finished round with
// the outcome and marks that round reached, and the decisions of the round in
// play. The file format is described in match_record.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_difficulty.h"
#include "rules/decision.h"
#include "rules/match_engine.h"

namespace tolvan {

inline constexpr int kMatchRecordVersion = 1;
// Far more than a record of the longest match takes (a few hundred kilobytes).
inline constexpr std::size_t kMaxMatchRecordBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxRecordNameBytes = 100;

struct RecordedRound {
  DecisionList decisions;
  int soloist = 0;
  bool widowTaken = false;
  int soloistPoints = 0;
  Marks marks{};  // after the round
  friend bool operator==(const RecordedRound&, const RecordedRound&) = default;
};

struct MatchRecord {
  std::uint32_t dealNumber = 0;
  GameRules rules;
  std::array<std::string, 3> names;
  // None for a person's seat.
  std::array<std::optional<AiDifficulty>, 3> strengths{};
  std::vector<RecordedRound> rounds;  // the finished rounds, in order
  DecisionList roundInPlay;           // the decisions so far of the round not yet scored

  // Appends a scored round from its decisions and the engine's record of it.
  void addRound(DecisionList decisions, const RoundRecord& scored);

  // JSON with one key a line and one round a line, keys in the documented order.
  std::string encode() const;
  // Throws FormatError with a fixed message for any text that is not a record.
  static MatchRecord decode(std::string_view text);
  // Reads and decodes a file; throws FormatError when it cannot be read or is
  // not a record.
  static MatchRecord load(const std::filesystem::path& path);

  friend bool operator==(const MatchRecord&, const MatchRecord&) = default;
};

struct RecordReplay {
  std::vector<RoundRecord> rounds;  // as the engine scored them
  std::optional<int> loser;         // set when the record's match is over
};

// Plays the record through the match engine: every round dealt from the deal
// number, every decision checked by the rules, every round's outcome and marks
// compared with the record's. Throws FormatError with a fixed message at the
// first place the record and the game part.
RecordReplay replayRecord(const MatchRecord& record);

}  // namespace tolvan
