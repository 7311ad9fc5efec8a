/*
 * Writes a match record as JSON text, reads it back and proves it by playing it again. load reads
 * a file within the size limit and hands the text to decode, which checks shape and ranges;
 * whether the moves are legal and the scores true comes out only in replayRecord. There a match
 * engine runs with the recorded deal number and rules, while one RecordScript serves as its
 * observer and feeds three RecordSeats. The script's queue is filled on a deal, emptied by the
 * seats' answers and must be empty when the round is scored. Faults in a record surface as
 * FormatError.
 */
#include "record/match_record.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>

#include "async/manual_executor.h"
#include "rules/match_save.h"
#include "rules/outside_json.h"
#include "rules/widow.h"

namespace tolvan {
namespace {

constexpr const char* kFormatName = "tolvan-match-record";
// Stands in the file for an empty strength. It must differ from the names aiDifficultyNamed knows,
// because the reader compares with it first.
constexpr const char* kPersonStrength = "person";
// The widow question, the put-back and seven tricks of three cards.
constexpr std::size_t kMaxRoundDecisions = 23;

Json decisionsToJson(const DecisionList& decisions) {
  Json list = Json::array();
  for (const Decision& d : decisions) list.push_back(decisionToJson(d));
  return list;
}

// The pointer refers into object and is valid only while object lives. A key that holds null gives
// a pointer to that null, not nullptr.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A null pointer, meaning a missing key, fails with the same message as a wrong value, only
// without an excerpt. The bounds are 64 bits wide so that a range up to UINT32_MAX can be tested
// before the cast.
int intIn(const Json* value, std::int64_t low, std::int64_t high, const char* message) {
  const auto n = value ? jsonInteger(*value) : std::nullopt;
  if (!n || *n < low || *n > high) throw FormatError(message, value ? jsonExcerpt(*value) : std::string());
  return static_cast<int>(*n);
}

Marks marksFromJson(const Json* value, const char* message) {
  if (!value || !value->is_array() || value->size() != 3) {
    throw FormatError(message, value ? jsonExcerpt(*value) : std::string());
  }
  Marks m{};
  for (std::size_t i = 0; i < 3; ++i) m[i] = intIn(&(*value)[i], 0, INT32_MAX, message);
  return m;
}

DecisionList decisionsFromJson(const Json* value, const char* message) {
  if (!value || !value->is_array()) throw FormatError(message, value ? jsonExcerpt(*value) : std::string());
  // The limit is 1 + 1 + 7 * 3 = 23 and is tested before any decision is converted.
  if (value->size() > kMaxRoundDecisions) throw FormatError("a round has too many decisions", jsonExcerpt(*value));
  DecisionList list;
  // The order of the list is kept, as the replay hands the decisions out from the front.
  for (const Json& d : *value) list.push_back(decisionFromJson(d));
  return list;
}

// Checks types and ranges only. A round that claims 120 points passes here even if its cards give
// fewer; onRoundScored finds that out.
RecordedRound roundFromJson(const Json& j) {
  if (!j.is_object()) throw FormatError("a round is not an object", jsonExcerpt(j));
  RecordedRound r;
  r.soloist = intIn(member(j, "soloist"), 0, 2, "a round's soloist is not a seat");
  const Json* taken = member(j, "widowTaken");
  // Tested by hand because get on a value of another type would throw the JSON library's error,
  // which decode replaces with a general message.
  if (!taken || !taken->is_boolean()) throw FormatError("a round's widow answer is not a bool", jsonExcerpt(j));
  r.widowTaken = taken->get<bool>();
  r.soloistPoints = intIn(member(j, "soloistPoints"), 0, 120, "a round's points are not from 0 to 120");
  r.marks = marksFromJson(member(j, "marks"), "a round's marks are not three counts");
  r.decisions = decisionsFromJson(member(j, "decisions"), "a round's decisions are not a list");
  return r;
}

MatchRecord recordFromJson(const Json& j) {
  const Json* format = member(j, "format");
  if (!format || *format != kFormatName) throw FormatError("the file is not a Tolvan match record");
  const Json* version = member(j, "version");
  const auto v = version ? jsonInteger(*version) : std::nullopt;
  if (!v || *v < 1) throw FormatError("the record has no valid version");
  // Decided before the other fields are read, so a newer record is reported as newer and not as
  // one with some broken field.
  if (*v > kMatchRecordVersion) throw FormatError("the record was written by a newer Tolvan");

  MatchRecord record;
  // A number above INT32_MAX passes through intIn's int result and comes back unchanged:
  // 4294967295 is returned as -1, and the cast to 32 unsigned bits makes it 4294967295 again.
  record.dealNumber = static_cast<std::uint32_t>(
      intIn(member(j, "dealNumber"), 0, UINT32_MAX, "the deal number is not a number from 0 to 4294967295"));
  const Json* rules = member(j, "rules");
  if (!rules) throw FormatError("the record has no rules");
  record.rules = GameRules::fromJson(*rules);

  const Json* names = member(j, "names");
  if (!names || !names->is_array() || names->size() != 3) throw FormatError("names are not three short texts");
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& n = (*names)[i];
    // The limit counts bytes, not characters, and get_ref measures the text without copying it.
    if (!n.is_string() || n.get_ref<const std::string&>().size() > kMaxRecordNameBytes) {
      throw FormatError("names are not three short texts", jsonExcerpt(n));
    }
    record.names[i] = n.get<std::string>();
  }

  const Json* strengths = member(j, "strengths");
  if (!strengths || !strengths->is_array() || strengths->size() != 3) {
    throw FormatError("strengths are not three known strengths");
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& s = (*strengths)[i];
    if (!s.is_string()) throw FormatError("strengths are not three known strengths", jsonExcerpt(s));
    const std::string& name = s.get_ref<const std::string&>();
    // A person has no strength, so the entry is left as a new record has it.
    if (name == kPersonStrength) continue;
    record.strengths[i] = aiDifficultyNamed(name);
    if (!record.strengths[i]) throw FormatError("strengths are not three known strengths", jsonExcerpt(s));
  }

  const Json* rounds = member(j, "rounds");
  if (!rounds || !rounds->is_array()) throw FormatError("rounds are not a list");
  // Tested before the loop, so an overlong list is refused without converting its rounds.
  if (rounds->size() > static_cast<std::size_t>(kRoundLimit)) throw FormatError("the record has more rounds than a match");
  for (const Json& r : *rounds) record.rounds.push_back(roundFromJson(r));
  // The key may be absent, but a null under it fails, since member then returns a pointer to that
  // null.
  if (const Json* inPlay = member(j, "roundInPlay")) {
    record.roundInPlay = decisionsFromJson(inPlay, "the round in play is not a list of decisions");
  }
  return record;
}

// Thrown by a seat asked past the end of the round in play: the record stops there.
struct RecordEnds {};

// Walks the record alongside the engine: deals out each round's decisions to
// the seats and checks each scored round against the one the record claims.
class RecordScript : public GameObserver {
 public:
  // Keeps a reference, so the record must outlive the script.
  explicit RecordScript(const MatchRecord& record) : _record(record) {}

  Task<> onDeal(Deal) override {
    // Counts deals from 0: with two recorded rounds, deals 0 and 1 load those and deal 2 loads the
    // round in play, which may be an empty list.
    const std::size_t r = _dealt++;
    if (r < _record.rounds.size()) {
      _script.assign(_record.rounds[r].decisions.begin(), _record.rounds[r].decisions.end());
    } else {
      _script.assign(_record.roundInPlay.begin(), _record.roundInPlay.end());
      _inPlay = true;
    }
    co_return;
  }

  Task<> onRoundScored(RoundRecord round) override {
    // A round in play is by definition unfinished, so reaching its score means that the record put
    // a full round in the wrong place. This also keeps the index below within the recorded rounds.
    if (_inPlay) throw FormatError("the round in play is already over");
    if (!_script.empty()) throw FormatError("a round has more decisions than it plays");
    // The number of rounds scored so far is the index of this one, which relies on one score for
    // one deal.
    const RecordedRound& claimed = _record.rounds[scored.size()];
    // The replayed round is the measure and the recorded one the claim; marks are compared as they
    // stand after the round.
    if (claimed.soloist != round.soloistSeat || claimed.widowTaken != round.widowTaken ||
        claimed.soloistPoints != round.soloistPoints || claimed.marks != round.marksAfter) {
      throw FormatError("a round does not reach the marks the record claims");
    }
    scored.push_back(round);
    co_return;
  }

  template <class D>
  D take() {
    // Must come before front(), which needs a non-empty queue. Running dry is the normal end in
    // the round in play, but an error in a round that was recorded as complete.
    if (_script.empty()) {
      if (_inPlay) throw RecordEnds{};
      throw FormatError("a round has fewer decisions than it plays");
    }
    const D* d = std::get_if<D>(&_script.front());
    if (!d) throw FormatError("a decision is not the one the game asks for");
    // Copied before pop_front, which destroys the element that d points to.
    D found = *d;
    _script.pop_front();
    return found;
  }

  // False when the engine ended the match although recorded rounds or decisions of a round in play
  // were left over.
  bool finishedAll() const { return scored.size() == _record.rounds.size() && _record.roundInPlay.empty(); }

  std::vector<RoundRecord> scored;  // the rounds checked so far

 private:
  const MatchRecord& _record;
  std::deque<Decision> _script;
  std::size_t _dealt = 0;
  bool _inPlay = false;
};

// The three seats draw from one queue in the order in which the engine asks, so a decision carries
// its seat only by its position. Recorded cards are tested against the context before they are
// returned, so an illegal move ends as a FormatError instead of being played.
class RecordSeat : public PlayerController {
 public:
  explicit RecordSeat(RecordScript& script) : _script(script) {}

  Task<bool> takeWidow(WidowContext) override { co_return _script.take<TakeWidowDecision>().take; }

  Task<CardList> discard(DiscardContext context) override {
    const CardList cards = _script.take<DiscardDecision>().cards;
    // Judged against the hand in the engine's context, not against anything in the record; a
    // result that tests true is a refusal.
    if (putBackRefusal(context.hand, cards, context.rules)) throw FormatError("a put-back breaks the rules");
    co_return cards;
  }

  Task<Card> play(PlayContext context) override {
    const Card card = _script.take<PlayDecision>().card;
    if (std::find(context.legal.begin(), context.legal.end(), card) == context.legal.end()) {
      throw FormatError("a card played breaks the rules");
    }
    co_return card;
  }

 private:
  RecordScript& _script;
};

}  // namespace

void MatchRecord::addRound(DecisionList decisions, const RoundRecord& scored) {
  // The values are positional and must follow the field order of RecordedRound.
  rounds.push_back({std::move(decisions), scored.soloistSeat, scored.widowTaken, scored.soloistPoints,
                    scored.marksAfter});
}

// One key a line and one round a line: small, and readable in a text editor.
std::string MatchRecord::encode() const {
  // Names may be any text; a cut one must not make the file unwritable.
  const auto text = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
  Json s = Json::array();
  for (const auto& strength : strengths) s.push_back(strength ? std::string(nameOf(*strength)) : kPersonStrength);
  std::string out = "{\n";
  // Appends value as it is, so it must already be JSON text. last leaves out the comma, which JSON
  // does not allow after the final member.
  const auto key = [&](const char* name, const std::string& value, bool last = false) {
    out.append(" ").append(text(name)).append(": ").append(value).append(last ? "\n" : ",\n");
  };
  key("format", text(kFormatName));
  key("version", text(kMatchRecordVersion));
  key("dealNumber", text(dealNumber));
  key("rules", text(rules.toJson()));
  key("names", text(names));
  key("strengths", text(s));
  std::string list = "[";
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const RecordedRound& r = rounds[i];
    Json round = Json::object();
    round["soloist"] = r.soloist;
    round["widowTaken"] = r.widowTaken;
    round["soloistPoints"] = r.soloistPoints;
    round["marks"] = r.marks;
    round["decisions"] = decisionsToJson(r.decisions);
    // A line break comes before a round, not after it, so that the comma can go between two
    // rounds.
    list.append(i == 0 ? "\n  " : ",\n  ").append(text(round));
  }
  // An empty list stays "[]" on the line of its key; otherwise the bracket gets a line of its own.
  list.append(rounds.empty() ? "]" : "\n ]");
  key("rounds", list);
  key("roundInPlay", text(decisionsToJson(roundInPlay)), true);
  out.append("}\n");
  return out;
}

MatchRecord MatchRecord::decode(std::string_view text) {
  // The size is tested first, so an oversized text is never parsed.
  if (text.size() > kMaxMatchRecordBytes) throw FormatError("the file is too large for a match record");
  const auto parsed = parseOutsideJson(text);
  if (!parsed) throw FormatError("the file is not JSON, or nests too deeply");
  if (!parsed->is_object()) throw FormatError("the file is not a Tolvan match record");
  try {
    return recordFromJson(*parsed);
  } catch (const FormatError&) {
    // Passed on as it is, so that the exact reason is not replaced by the general one below.
    throw;
  } catch (const std::exception&) {
    // Other standard exceptions, such as type errors of the JSON library, become a FormatError, so
    // a caller has one error to handle for bad text.
    throw FormatError("the file is not a Tolvan match record");
  }
}

MatchRecord MatchRecord::load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FormatError("the file cannot be read", path.string());
  std::string text;
  char buffer[65536];
  // The last read usually comes up short and fails, yet has delivered bytes, hence the gcount
  // test. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Tested after each chunk, so a huge file is given up at most one buffer past the limit.
    if (text.size() > kMaxMatchRecordBytes) throw FormatError("the file is too large for a match record");
  }
  // Reaching the end of the file sets eof and fail but not bad, so this catches real read errors
  // only.
  if (in.bad()) throw FormatError("the file cannot be read", path.string());
  return decode(text);
}

RecordReplay replayRecord(const MatchRecord& record) {
  // The script, the seats and the random source are declared before the engine, which gets
  // pointers to them, so they are destroyed after it.
  RecordScript script(record);
  std::array<RecordSeat, 3> seats{RecordSeat(script), RecordSeat(script), RecordSeat(script)};
  // Seeded with the deal number, on which the replay depends: other cards would make the recorded
  // plays illegal or the scores differ.
  PascalRandom random(record.dealNumber);
  MatchEngineOptions options;
  options.controllers = {&seats[0], &seats[1], &seats[2]};
  options.observer = &script;
  options.random = &random;
  options.seed = record.dealNumber;
  options.rules = record.rules;
  MatchEngine engine(std::move(options));
  ManualExecutor executor;
  try {
    const MatchResult result = runToEnd(executor, engine.run());
    // The engine stops when the match is decided and never asks for what is left, so leftovers
    // have to be looked for here.
    if (!script.finishedAll()) throw FormatError("the record goes on after the match is over");
    return {script.scored, result.tolvan};
  } catch (const RecordEnds&) {
    // The record stopped inside its round in play. That is a valid outcome: the rounds scored
    // until then are returned, without a match result.
    return {script.scored, std::nullopt};
  }
}

}  // namespace tolvan
