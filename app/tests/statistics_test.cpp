// The statistics store on a real preferences file: counts per strength, rounds
// replaced when scored again, a resumed match counted once, damaged values.
#include "app_test_support.h"
#include "core/match_statistics.h"
#include "core/storage.h"

namespace tolvan {
namespace {

class StatisticsTest : public testing::StoreTest {};

// Seat `soloist` plays a round; the person's marks go from `before` to `after`.
RoundRecord round(int soloist, int before, int after) {
  return RoundRecord{soloist, true, 70, 50, {before, 0, 0}, {after, 0, 0}};
}

const StrengthTotals& of(const AllTotals& t, AiDifficulty d) { return t[static_cast<std::size_t>(d)]; }

TEST_F(StatisticsTest, AMatchCountsItsRoundsAndItsEnd) {
  MatchStatistics::matchStarted(7, AiDifficulty::hard);
  MatchStatistics::roundScored(7, AiDifficulty::hard, 0, round(0, 0, 4));
  MatchStatistics::roundScored(7, AiDifficulty::hard, 1, round(1, 4, 6));
  MatchStatistics::roundScored(7, AiDifficulty::hard, 2, round(2, 6, 6));
  MatchStatistics::hintUsed(7, AiDifficulty::hard);
  MatchStatistics::hintUsed(7, AiDifficulty::hard);
  MatchStatistics::matchFinished(7, AiDifficulty::hard, MatchResult{1, {6, 12, 2}});
  const StrengthTotals t = of(MatchStatistics::load(), AiDifficulty::hard);
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(t.finished, 1);
  EXPECT_EQ(t.abandoned, 0);
  EXPECT_EQ(t.won, 1);
  EXPECT_EQ(t.tolvan, 0);
  EXPECT_EQ(t.hinted, 1);
  EXPECT_EQ(t.soloRounds, 1);
  EXPECT_EQ(t.soloMarks, 4);
  EXPECT_EQ(t.defenderRounds, 2);
  EXPECT_EQ(t.defenderMarks, 2);
  EXPECT_EQ(t.best, 6);
  EXPECT_EQ(t.worst, 6);
  EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::easy), StrengthTotals{});
  EXPECT_EQ(MatchStatistics::trackedMatch()->rounds.size(), 3u);
}

TEST_F(StatisticsTest, TheSameSeedResumedOrScoredAgainCountsOnce) {
  MatchStatistics::matchStarted(7, AiDifficulty::easy);
  MatchStatistics::roundScored(7, AiDifficulty::easy, 0, round(0, 0, 4));
  MatchStatistics::roundScored(7, AiDifficulty::easy, 1, round(1, 4, 6));
  // Resumed after a crash, then round 1 undone and scored differently.
  MatchStatistics::matchStarted(7, AiDifficulty::easy);
  MatchStatistics::roundScored(7, AiDifficulty::easy, 1, round(0, 4, 4));
  MatchStatistics::matchFinished(7, AiDifficulty::easy, MatchResult{0, {13, 0, 0}});
  MatchStatistics::matchFinished(7, AiDifficulty::easy, MatchResult{0, {13, 0, 0}});
  const StrengthTotals t = of(MatchStatistics::load(), AiDifficulty::easy);
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(t.finished, 1);
  EXPECT_EQ(t.tolvan, 1);
  EXPECT_EQ(t.soloRounds, 2);
  EXPECT_EQ(t.soloMarks, 4);
  EXPECT_EQ(t.defenderRounds, 0);
  EXPECT_EQ(t.defenderMarks, 0);
}

TEST_F(StatisticsTest, AnUnfinishedMatchIsAbandonedWhenAnotherStarts) {
  MatchStatistics::matchStarted(1, AiDifficulty::master);
  MatchStatistics::roundScored(1, AiDifficulty::master, 0, round(0, 0, 0));
  MatchStatistics::matchStarted(2, AiDifficulty::normal);
  const AllTotals t = MatchStatistics::load();
  EXPECT_EQ(of(t, AiDifficulty::master).played, 1);
  EXPECT_EQ(of(t, AiDifficulty::master).abandoned, 1);
  EXPECT_EQ(of(t, AiDifficulty::normal).played, 1);
  EXPECT_EQ(of(t, AiDifficulty::normal).abandoned, 0);
  const StrengthTotals all = combinedTotals(t);
  EXPECT_EQ(all.played, 2);
  EXPECT_EQ(all.soloRounds, 1);
}

TEST_F(StatisticsTest, ResetZeroesTotalsAndStopsCountingTheRunningMatch) {
  MatchStatistics::matchStarted(3, AiDifficulty::normal);
  MatchStatistics::roundScored(3, AiDifficulty::normal, 0, round(0, 0, 2));
  MatchStatistics::reset();
  MatchStatistics::roundScored(3, AiDifficulty::normal, 1, round(1, 2, 4));
  MatchStatistics::matchFinished(3, AiDifficulty::normal, MatchResult{0, {12, 0, 0}});
  EXPECT_EQ(combinedTotals(MatchStatistics::load()), StrengthTotals{});
  EXPECT_EQ(MatchStatistics::trackedMatch()->rounds.size(), 2u);  // the sheet still has every round
  MatchStatistics::matchStarted(4, AiDifficulty::normal);
  EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::normal).played, 1);
  EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::normal).abandoned, 0);
}

TEST_F(StatisticsTest, ADamagedValueReadsAsItsDefaultAndLosesNothingElse) {
  MatchStatistics::matchStarted(5, AiDifficulty::easy);
  MatchStatistics::roundScored(5, AiDifficulty::easy, 0, round(0, 0, 4));
  MatchStatistics::matchFinished(5, AiDifficulty::easy, MatchResult{1, {4, 12, 0}});
  struct Case {
    const char* key;
    const char* text;
  };
  for (const Case& c : {Case{"stats_easy_played", "many"}, Case{"stats_easy_played", "-1"},
                        Case{"stats_easy_played", "99999999999"}, Case{"stats_easy_played", " 1"}}) {
    Storage::putString(c.key, c.text);
    testing::LogCapture log;
    const StrengthTotals t = of(MatchStatistics::load(), AiDifficulty::easy);
    EXPECT_EQ(t.played, 0) << c.text;
    EXPECT_EQ(t.finished, 1) << c.text;
    EXPECT_EQ(t.soloMarks, 4) << c.text;
    EXPECT_EQ(t.best, 4) << c.text;
    EXPECT_EQ(log.lines(), QStringList{"Discarding damaged statistics: stats_easy_played"}) << c.text;
  }
  // A damaged match record is no match: the totals stay, and the next start counts anew.
  for (const char* text : {"{", "[]", R"({"seed":5,"strength":"grand","counted":true,"hinted":false,"over":false,"rounds":[]})",
                           R"({"seed":5,"strength":"easy","counted":true,"hinted":false,"over":false,"rounds":[{"soloistSeat":4}]})"}) {
    Storage::putString("stats_match", text);
    EXPECT_FALSE(MatchStatistics::trackedMatch().has_value()) << text;
    EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::easy).finished, 1) << text;
  }
  // Negative marks are meaningful only in the marks sums (a sweep).
  Storage::putString("stats_easy_solo_marks", "-4");
  EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::easy).soloMarks, -4);
}

// The record of a finished match at strength d with the person's final marks;
// its deal number tells the records apart.
MatchRecord recordOf(AiDifficulty d, int marks, std::uint32_t dealNumber) {
  MatchRecord r;
  r.dealNumber = dealNumber;
  r.names = {"You", "Ann", "Bob"};
  r.strengths = {std::nullopt, d, d};
  RecordedRound last;
  last.marks = {marks, 12, 0};
  r.rounds.push_back(last);
  return r;
}

std::optional<std::uint32_t> keptDeal(KeptMatch which) {
  const auto kept = MatchStatistics::keptRecord(MatchStatistics::load(), which);
  return kept ? std::optional(kept->dealNumber) : std::nullopt;
}

// Each finished match in turn, by its seed: strength, final marks, whether its
// record is known; then the deal numbers of the best and worst kept records.
TEST_F(StatisticsTest, TheBestAndWorstMatchKeepTheirRecordWhileTheyStayBestAndWorst) {
  using D = AiDifficulty;
  struct Step {
    D strength;
    int marks;
    bool whole;
    std::optional<std::uint32_t> best, worst;
  };
  const Step steps[] = {
      {D::easy, 6, true, 1, 1},          // the first match is both
      {D::easy, 3, true, 2, 1},          // a better one takes the best's place
      {D::normal, 3, true, 2, 1},        // level in the "All" column: the first strength's stays
      {D::easy, 12, false, 2, {}},       // a worse one resumed after a restart: no record for the worst
      {D::easy, 2, false, {}, {}},       // so for the best
      {D::easy, 2, true, 6, {}},         // a level one with its record stands in for the one without
      {D::easy, 2, true, 6, {}},         // but not for one with
      {D::easy, 7, true, 6, {}},         // in between: nothing changes
  };
  std::int64_t seed = 0;
  for (const Step& step : steps) {
    ++seed;
    MatchStatistics::matchStarted(seed, step.strength);
    const auto record = step.whole ? std::optional(recordOf(step.strength, step.marks, static_cast<std::uint32_t>(seed)))
                                   : std::nullopt;
    MatchStatistics::matchFinished(seed, step.strength, MatchResult{1, {step.marks, 12, 0}}, record);
    EXPECT_EQ(keptDeal(KeptMatch::best), step.best) << seed;
    EXPECT_EQ(keptDeal(KeptMatch::worst), step.worst) << seed;
  }
  EXPECT_EQ(of(MatchStatistics::load(), D::easy).best, 2);
  MatchStatistics::reset();
  EXPECT_FALSE(keptDeal(KeptMatch::best));
  EXPECT_TRUE(Storage::getString("stats_easy_best_record").value_or("x").isEmpty());
}

// Statistics from before records were kept have none, and a damaged record or
// one of another match is none: the totals stay as they were.
TEST_F(StatisticsTest, AMissingDamagedOrStrayRecordIsNone) {
  MatchStatistics::matchStarted(1, AiDifficulty::hard);
  MatchStatistics::matchFinished(1, AiDifficulty::hard, MatchResult{1, {4, 12, 0}}, recordOf(AiDifficulty::hard, 4, 1));
  ASSERT_EQ(keptDeal(KeptMatch::best), 1u);
  const QString key = "stats_hard_best_record";
  const QString stray = QString::fromStdString(recordOf(AiDifficulty::hard, 5, 9).encode());
  const QString otherStrength = QString::fromStdString(recordOf(AiDifficulty::easy, 4, 9).encode());
  for (const QString& text : {QString("{"), QString("[]"), stray, otherStrength}) {
    Storage::putString(key, text);
    testing::LogCapture log;
    EXPECT_FALSE(keptDeal(KeptMatch::best)) << text.toStdString();
    EXPECT_EQ(log.lines(), QStringList{"Discarding damaged statistics: " + key}) << text.toStdString();
    EXPECT_EQ(of(MatchStatistics::load(), AiDifficulty::hard).best, 4);
  }
  Storage::remove(key);
  EXPECT_FALSE(keptDeal(KeptMatch::best));
  EXPECT_EQ(keptDeal(KeptMatch::worst), 1u);
}

TEST(StatisticsAverages, PerRoundOrNoneWithoutRounds) {
  EXPECT_FALSE(averageMarks(0, 0).has_value());
  EXPECT_DOUBLE_EQ(*averageMarks(6, 4), 1.5);
  EXPECT_DOUBLE_EQ(*averageMarks(-4, 2), -2.0);
}

}  // namespace
}  // namespace tolvan
