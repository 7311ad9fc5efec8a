/*
 * Prints a stored match as JSON lines: a head with the deal number and names, one line for each
 * recorded round, and a closing line taken from the replay. The claimed rounds are written before
 * replayRecord runs, so they are on stdout even when the replay then throws a FormatError. A
 * record that does not load or does not replay ends with status 1 and its reason on stderr.
 */
#include <iostream>

#include "args.h"
#include "commands.h"
#include "record/match_record.h"

namespace tolvan::cli {

// A match record's rounds as it claims them, then whether the record plays
// out to those marks under the match engine.
int replayCommand(const std::vector<std::string>& words) {
  if (words.size() != 1 || words[0].empty()) throw UsageError("replay takes one record file");
  MatchRecord record;
  try {
    record = MatchRecord::load(words[0]);
  } catch (const FormatError& e) {
    std::cerr << words[0] << ": " << e.what() << '\n';
    return 1;
  }
  Json head = Json::object();
  head["dealNumber"] = record.dealNumber;
  head["names"] = record.names;
  // The default handler of dump throws on invalid UTF-8, and no try block surrounds this line;
  // replace writes a substitute character instead.
  std::cout << head.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  for (std::size_t i = 0; i < record.rounds.size(); ++i) {
    const RecordedRound& r = record.rounds[i];
    Json line = Json::object();
    line["round"] = i + 1;
    line["soloist"] = r.soloist;
    line["widowTaken"] = r.widowTaken;
    line["soloistPoints"] = r.soloistPoints;
    line["marks"] = r.marks;
    std::cout << line.dump() << '\n';
  }
  try {
    const RecordReplay replay = replayRecord(record);
    Json last = Json::object();
    last["replays"] = true;
    last["rounds"] = replay.rounds.size();
    // Null when the replay ends without a loser.
    last["tolvan"] = replay.loser ? Json(*replay.loser) : Json(nullptr);
    last["decisionsInPlay"] = record.roundInPlay.size();
    std::cout << last.dump() << '\n';
    return 0;
  } catch (const FormatError& e) {
    std::cerr << words[0] << ": the record does not replay: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace tolvan::cli
