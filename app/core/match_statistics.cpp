/*
 * Keeps the person's statistics by reading what is stored, changing it in memory and writing the
 * result back in a single batch. matchStarted, roundScored, matchFinished and hintUsed each reload
 * the totals and the tracked match, and follow decides whether the call continues that match or
 * starts another. The tracked match holds the rounds already counted, so a replayed round can be
 * subtracted before it is counted again. Nothing is cached between calls; the store is the only
 * shared state. On the reading side, load feeds combinedTotals and keptRecord, and damaged values
 * fall back to zero or none.
 */
#include "core/match_statistics.h"

#include <QDebug>
#include <QRegularExpression>

#include "core/storage.h"
#include "protocol/events.h"
#include "rules/format_error.h"

namespace tolvan {
namespace {

constexpr const char* kMatchKey = "stats_match";
constexpr const char* kDamaged = "damaged statistics";

// Pairs a storage name with the member it fills, so that loading, storing and summing all run over
// the same table. A plain int total added to StrengthTotals needs an entry here or it is neither
// stored nor summed. Renaming an entry changes its key, and the number under the old key is no
// longer read.
struct Field {
  const char* name;
  int StrengthTotals::*value;
};
constexpr Field kFields[] = {
    {"played", &StrengthTotals::played},
    {"finished", &StrengthTotals::finished},
    {"abandoned", &StrengthTotals::abandoned},
    {"tolvan", &StrengthTotals::tolvan},
    {"won", &StrengthTotals::won},
    {"hinted", &StrengthTotals::hinted},
    {"solo_rounds", &StrengthTotals::soloRounds},
    {"solo_marks", &StrengthTotals::soloMarks},
    {"defender_rounds", &StrengthTotals::defenderRounds},
    {"defender_marks", &StrengthTotals::defenderMarks},
};

QString keyOf(AiDifficulty strength, const char* field) {
  return QStringLiteral("stats_%1_%2").arg(QString::fromUtf8(nameOf(strength).data()), QLatin1String(field));
}

// A stored number: plain decimal digits, a minus sign only where negative is
// meaningful; anything else is damaged.
std::optional<int> readNumber(const QString& key, bool mayBeNegative) {
  const auto text = Storage::getString(key);
  // Empty counts as absent and is not logged, because addStrength writes an absent best or worst
  // that way.
  if (!text || text->isEmpty()) return std::nullopt;
  // Nine digits at most keep toInt within a 32-bit int: 999999999 fits, while ten digits could
  // exceed 2147483647.
  static const QRegularExpression shape(QStringLiteral("^-?[0-9]{1,9}$"));
  if (!shape.match(*text).hasMatch() || (!mayBeNegative && text->startsWith('-'))) {
    qDebug().noquote() << "Discarding damaged statistics: " + key;
    return std::nullopt;
  }
  return text->toInt();
}

StrengthTotals loadStrength(AiDifficulty strength) {
  StrengthTotals t;
  for (const Field& f : kFields) {
    // Only the two sums of marks may go below zero; a minus sign in front of a count marks it as
    // damaged.
    const bool marks = f.value == &StrengthTotals::soloMarks || f.value == &StrengthTotals::defenderMarks;
    t.*f.value = readNumber(keyOf(strength, f.name), marks).value_or(0);
  }
  // No fallback to 0 here: a best of 0 would look like a real result and could hardly be beaten,
  // so a missing one stays none.
  t.best = readNumber(keyOf(strength, "best"), false);
  t.worst = readNumber(keyOf(strength, "worst"), false);
  return t;
}

using Batch = std::vector<std::pair<QString, QString>>;

void addStrength(Batch& batch, AiDifficulty strength, const StrengthTotals& t) {
  for (const Field& f : kFields) batch.emplace_back(keyOf(strength, f.name), QString::number(t.*f.value));
  // An absent best or worst is stored as an empty text, which reads as none.
  batch.emplace_back(keyOf(strength, "best"), t.best ? QString::number(*t.best) : QString());
  batch.emplace_back(keyOf(strength, "worst"), t.worst ? QString::number(*t.worst) : QString());
}

void check(bool ok) {
  if (!ok) throw std::invalid_argument(kDamaged);
}

Json matchToJson(const TrackedMatch& m) {
  Json rounds = Json::array();
  for (const RoundRecord& r : m.rounds) rounds.push_back(r.toJson());
  return Json{{"seed", m.seed},           {"strength", std::string(nameOf(m.strength))},
              {"counted", m.counted},     {"hinted", m.hinted},
              {"over", m.over},           {"rounds", rounds}};
}

TrackedMatch matchFromJson(const Json& j) {
  check(j.is_object() && j.contains("seed") && j["seed"].is_number_integer());
  TrackedMatch m;
  m.seed = j["seed"].get<std::int64_t>();
  check(j.contains("strength") && j["strength"].is_string());
  const auto strength = aiDifficultyNamed(j["strength"].get<std::string>());
  check(strength.has_value());
  m.strength = *strength;
  for (auto [key, flag] : {std::pair{"counted", &m.counted}, {"hinted", &m.hinted}, {"over", &m.over}}) {
    check(j.contains(key) && j[key].is_boolean());
    *flag = j[key].get<bool>();
  }
  // A list of 500 rounds still passes; a longer one makes the whole text damaged instead of being
  // cut short.
  check(j.contains("rounds") && j["rounds"].is_array() && j["rounds"].size() <= 500);
  for (const Json& r : j["rounds"]) {
    RoundRecord record;
    try {
      record = roundRecordFromJson(r);
    } catch (const std::exception&) {
      throw std::invalid_argument(kDamaged);
    }
    // Seats run from 0 to 2, and count treats seat 0 as the person, so another number would
    // silently be booked as a defender's round.
    check(record.soloistSeat >= 0 && record.soloistSeat <= 2);
    m.rounds.push_back(record);
  }
  return m;
}

QString recordKeyOf(AiDifficulty strength, KeptMatch which) {
  return keyOf(strength, which == KeptMatch::best ? "best_record" : "worst_record");
}

// The person's final marks in a record of a finished match.
std::optional<int> finalMarks(const MatchRecord& record) {
  // A record without rounds, or with a round still in play, has no final marks, and so never
  // equals the marks it is compared with.
  if (record.rounds.empty() || !record.roundInPlay.empty()) return std::nullopt;
  return record.rounds.back().marks[0];
}

// The record kept of that strength's best or worst match, which ended with
// marks; a stored text that is not such a record is damaged.
std::optional<MatchRecord> storedRecord(AiDifficulty strength, KeptMatch which, int marks) {
  const QString key = recordKeyOf(strength, which);
  const auto text = Storage::getString(key);
  if (!text || text->isEmpty()) return std::nullopt;
  try {
    MatchRecord record = MatchRecord::decode(text->toStdString());
    // Both the marks and the strength at seat 1 must fit, so a readable record of some other match
    // is refused as well.
    if (finalMarks(record) == marks && record.strengths[1] == strength) return record;
  } catch (const FormatError&) {
  }
  qDebug().noquote() << "Discarding damaged statistics: " + key;
  return std::nullopt;
}

// A match finished with marks against the kept best or worst one (none yet:
// kept is none): beyond it, its record (or none) takes the place; level with
// it, it stands in only for a kept match without a record.
void keepRecord(Batch& batch, AiDifficulty strength, KeptMatch which, std::optional<int> kept, int marks,
                const std::optional<MatchRecord>& record) {
  // A record whose final marks differ from the result is treated like no record at all.
  const bool whole = record && finalMarks(*record) == marks;
  const QString text = whole ? QString::fromStdString(record->encode()) : QString();
  // Fewer marks are better: with 12 kept as best, 9 goes beyond it and 15 does not; with 12 kept
  // as worst, it is the other way round.
  const bool beyond = !kept || (which == KeptMatch::best ? marks < *kept : marks > *kept);
  if (beyond) {
    // The text may be empty, and is written even then, so that the record of the beaten match does
    // not stay beside the new marks.
    batch.emplace_back(recordKeyOf(strength, which), text);
  } else if (marks == *kept && whole && !storedRecord(strength, which, marks)) {
    batch.emplace_back(recordKeyOf(strength, which), text);
  }
}

void addMatch(Batch& batch, const TrackedMatch& m) {
  batch.emplace_back(kMatchKey, QString::fromStdString(m.encode()));
}

// The person's share of one round: soloist or defender, and the marks taken.
void count(StrengthTotals& t, const RoundRecord& r, int sign) {
  // With 10 marks before and 14 after, a sign of +1 adds one round and 4 marks, and -1 takes
  // exactly the same away again.
  const int marks = r.marksAfter[0] - r.marksBefore[0];
  if (r.soloistSeat == 0) {
    t.soloRounds += sign;
    t.soloMarks += sign * marks;
  } else {
    t.defenderRounds += sign;
    t.defenderMarks += sign * marks;
  }
}

// The tracked match for this seed, starting it when another one is followed.
TrackedMatch follow(Batch& batch, AllTotals& totals, std::int64_t seed, AiDifficulty strength) {
  auto current = MatchStatistics::trackedMatch();
  if (current && current->seed == seed && current->strength == strength) return *current;
  // A match that was reset away or is already over is replaced without counting as abandoned.
  if (current && current->counted && !current->over) {
    ++totals[static_cast<std::size_t>(current->strength)].abandoned;
    addStrength(batch, current->strength, totals[static_cast<std::size_t>(current->strength)]);
  }
  // This may be the same entry that was just raised for the abandoned match; its texts are then
  // batched twice, and the later ones hold both changes.
  StrengthTotals& t = totals[static_cast<std::size_t>(strength)];
  ++t.played;
  addStrength(batch, strength, t);
  TrackedMatch started;
  started.seed = seed;
  started.strength = strength;
  return started;
}

// Follows the match, lets change update it and its strength's totals (false:
// nothing to change), then writes both in one go.
template <class Change>
void changeMatch(std::int64_t seed, AiDifficulty strength, Change change) {
  Batch batch;
  AllTotals totals = MatchStatistics::load();
  TrackedMatch m = follow(batch, totals, seed, strength);
  StrengthTotals& t = totals[static_cast<std::size_t>(strength)];
  // Returning here drops the batch, including anything follow put in it. That loses no new match:
  // one just started is neither over nor hinted, so none of the three callers returns false for
  // it.
  if (!change(m, t, batch)) return;
  // Must come after follow's entries: putStrings sets the keys in order, so these later texts win
  // over the ones batched before change ran.
  addStrength(batch, strength, t);
  addMatch(batch, m);
  Storage::putStrings(batch);
}

}  // namespace

StrengthTotals combinedTotals(const AllTotals& totals) {
  StrengthTotals sum;
  for (const StrengthTotals& t : totals) {
    for (const Field& f : kFields) sum.*f.value += t.*f.value;
    // Strengths without a finished match are skipped: bests of 8, none and 5 combine to 5.
    if (t.best) sum.best = sum.best ? std::min(*sum.best, *t.best) : *t.best;
    if (t.worst) sum.worst = sum.worst ? std::max(*sum.worst, *t.worst) : *t.worst;
  }
  return sum;
}

std::optional<double> averageMarks(int marks, int rounds) {
  if (rounds <= 0) return std::nullopt;
  return static_cast<double>(marks) / rounds;
}

AllTotals MatchStatistics::load() {
  AllTotals totals;
  // The enum's value is the index into the array, here and wherever totals are looked up, so the
  // values must stay within 0 to 3.
  for (AiDifficulty d : kAiDifficulties) totals[static_cast<std::size_t>(d)] = loadStrength(d);
  return totals;
}

std::optional<TrackedMatch> TrackedMatch::decode(std::string_view text) {
  try {
    return matchFromJson(Json::parse(text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string TrackedMatch::encode() const { return matchToJson(*this).dump(); }

std::optional<TrackedMatch> MatchStatistics::trackedMatch() {
  const auto text = Storage::getString(kMatchKey);
  if (!text || text->isEmpty()) return std::nullopt;
  const std::string bytes = text->toStdString();
  auto match = TrackedMatch::decode(bytes);
  if (!match) qDebug().noquote() << "Discarding damaged statistics: " + QString(kMatchKey);
  return match;
}

void MatchStatistics::matchStarted(std::int64_t seed, AiDifficulty strength) {
  Batch batch;
  AllTotals totals = load();
  const auto before = trackedMatch();
  const TrackedMatch m = follow(batch, totals, seed, strength);
  // Equal means that follow went on with the stored match, and then its batch is empty too, so
  // there is nothing to write.
  if (before && *before == m) return;
  addMatch(batch, m);
  Storage::putStrings(batch);
}

void MatchStatistics::roundScored(std::int64_t seed, AiDifficulty strength, int round, const RoundRecord& record) {
  changeMatch(seed, strength, [&](TrackedMatch& m, StrengthTotals& t, Batch&) {
    if (m.over) return false;
    // A round scored again (after undo or a resume) replaces what it counted.
    const std::size_t at = std::min(m.rounds.size(), static_cast<std::size_t>(std::max(round, 0)));
    // If rounds 0 to 4 are stored and round 3 is scored again, 3 and 4 are subtracted and the new
    // record is added, leaving four rounds. An uncounted match skips this, since a reset has
    // already wiped its earlier rounds from the totals.
    if (m.counted) {
      for (std::size_t i = at; i < m.rounds.size(); ++i) count(t, m.rounds[i], -1);
      count(t, record, +1);
    }
    m.rounds.resize(at);
    m.rounds.push_back(record);
    return true;
  });
}

void MatchStatistics::matchFinished(std::int64_t seed, AiDifficulty strength, const MatchResult& result,
                                    const std::optional<MatchRecord>& record) {
  changeMatch(seed, strength, [&](TrackedMatch& m, StrengthTotals& t, Batch& batch) {
    // A second report of the same finish changes nothing.
    if (m.over) return false;
    m.over = true;
    if (m.counted) {
      ++t.finished;
      if (result.tolvan == 0) ++t.tolvan;
      else if (result.tolvan) ++t.won;
      const int marks = result.marks[0];
      // Both calls need the old best and worst, so they come before the updates below; afterwards
      // the marks could no longer go beyond either.
      keepRecord(batch, strength, KeptMatch::best, t.best, marks, record);
      keepRecord(batch, strength, KeptMatch::worst, t.worst, marks, record);
      t.best = t.best ? std::min(*t.best, marks) : marks;
      t.worst = t.worst ? std::max(*t.worst, marks) : marks;
    }
    return true;
  });
}

void MatchStatistics::hintUsed(std::int64_t seed, AiDifficulty strength) {
  changeMatch(seed, strength, [](TrackedMatch& m, StrengthTotals& t, Batch&) {
    if (m.hinted) return false;
    m.hinted = true;
    if (m.counted) ++t.hinted;
    return true;
  });
}

void MatchStatistics::reset() {
  Batch batch;
  for (AiDifficulty d : kAiDifficulties) {
    addStrength(batch, d, StrengthTotals{});
    for (KeptMatch which : {KeptMatch::best, KeptMatch::worst}) batch.emplace_back(recordKeyOf(d, which), QString());
  }
  // The match stays tracked under its seed. Were it forgotten, the next call for it would start it
  // afresh as a counted match.
  if (auto m = trackedMatch()) {
    m->counted = false;
    addMatch(batch, *m);
  }
  Storage::putStrings(batch);
}

std::optional<MatchRecord> MatchStatistics::keptRecord(const AllTotals& totals, KeptMatch which) {
  const StrengthTotals all = combinedTotals(totals);
  const std::optional<int> marks = which == KeptMatch::best ? all.best : all.worst;
  if (!marks) return std::nullopt;
  for (AiDifficulty d : kAiDifficulties) {
    const StrengthTotals& t = totals[static_cast<std::size_t>(d)];
    // Several strengths can share these marks. The first with a readable record supplies it, and
    // one without a record passes the search on to the next.
    if ((which == KeptMatch::best ? t.best : t.worst) != marks) continue;
    if (auto record = storedRecord(d, which, *marks)) return record;
  }
  return std::nullopt;
}

}  // namespace tolvan
