// A match record file as the app and tolvan-cli read it: the reader and the
// replay check fail only with FormatError and a bounded excerpt; a record
// that reads encodes to a text that reads the same, and replays no more
// rounds than it holds.
#include "fuzz_check.h"
#include "record/match_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  MatchRecord record;
  try {
    record = MatchRecord::decode(fuzz::text(data, size));
  } catch (const FormatError& e) {
    fuzz::check(e.source().size() < 200, "an error message shows a bounded excerpt");
    return 0;
  }
  fuzz::check(MatchRecord::decode(record.encode()) == record, "a record encodes to a text that reads the same");
  try {
    const RecordReplay replay = replayRecord(record);
    fuzz::check(replay.rounds.size() == record.rounds.size(), "a record that replays replays every round");
  } catch (const FormatError& e) {
    fuzz::check(e.source().size() < 200, "a replay error shows a bounded excerpt");
  }
  return 0;
}
