/*
 * Checks how card points become marks, who loses a match, and how the engine plays, snapshots and
 * resumes whole matches. The scoring tests feed tables of points to the scoring code. The engine
 * tests put three scripted seats, an observer and a seeded generator into the options, move the
 * options into an engine and run its coroutine to the end on a ManualExecutor. The options hold
 * plain pointers, so seats, observer and generator have to outlive the run.
 */
#include <gtest/gtest.h>

#include "async/manual_executor.h"
#include "rules/match_engine.h"
#include "rules/scoring.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::FirstLegalSeat;
using testing::RecordingObserver;

// Only the soloist's points are given; the pair has the rest of 120.
struct ScoreCase {
  const char* name;
  Marks before;
  int soloist;
  int soloistPoints;
  Marks after;
};

TEST(Scoring, OutcomeValueOfEachSide) {
  struct Case {
    int soloistPoints;
    int soloist;
    int defender;
  };
  // Each side is judged by its own points: at 61 the pair has 59 and takes 2, at 90 it has 30 and
  // takes 4. A sweep is worth -2 to the side that made it and 0 to the side that took nothing, so
  // 0 points do not fall into the 4-mark band.
  const std::vector<Case> cases = {
      {0, 0, -2},  {1, 4, 0},   {30, 4, 0},  {31, 2, 0},  {59, 2, 0},  {60, 0, 0},
      {61, 0, 2},  {89, 0, 2},  {90, 0, 4},  {119, 0, 4}, {120, -2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcomeValue(c.soloistPoints, true), c.soloist) << c.soloistPoints;
    EXPECT_EQ(outcomeValue(c.soloistPoints, false), c.defender) << c.soloistPoints;
  }
}

// The bands are the table's: a narrower low band moves 25 points into the middle one.
TEST(Scoring, OutcomeValueReadsTheBandsFromTheRules) {
  GameRules rules;
  // 25 lies above the new limit of 20. In the second check the soloist's 95 leaves the pair the
  // same 25; a sweep does not depend on the bands.
  rules.lowPenaltyMax = 20;
  EXPECT_EQ(outcomeValue(25, true, rules), rules.midPenaltyMarks);
  EXPECT_EQ(outcomeValue(95, false, rules), rules.midPenaltyMarks);
  EXPECT_EQ(outcomeValue(120, true, rules), -2);
}

TEST(Scoring, ApplyRoundCases) {
  // Both defenders take the pair's full marks: with 20 points, seats 0 and 2 go from 11 and 0 to
  // 15 and 4. A sweep sets the marks of the winning side to zero and leaves the others alone.
  const std::vector<ScoreCase> cases = {
      {"pair takes 20 against 100", {11, 0, 0}, 1, 100, {15, 0, 4}},
      {"soloist 45 against 75", {2, 4, 0}, 2, 45, {2, 4, 2}},
      {"sixty all round", {3, 5, 7}, 0, 60, {3, 5, 7}},
      {"soloist sweeps", {9, 5, 7}, 0, 120, {0, 5, 7}},
      {"pair sweeps", {9, 5, 7}, 0, 0, {9, 0, 0}},
      {"soloist 30", {0, 0, 0}, 1, 30, {0, 4, 0}},
      {"soloist 31", {0, 0, 0}, 1, 31, {0, 2, 0}},
      {"soloist 61: pair has 59", {0, 0, 0}, 1, 61, {2, 0, 2}},
      {"soloist 90: pair has 30", {0, 0, 0}, 1, 90, {4, 0, 4}},
      {"soloist 119: pair has 1", {1, 1, 1}, 0, 119, {1, 5, 5}},
  };
  const Scoring scoring{GameRules{}};
  for (const auto& c : cases) {
    // applyRound changes the marks in place, so it works on a copy.
    Marks marks = c.before;
    // The two other seats in rising order: soloist 1 gives {0, 2}.
    std::array<int, 2> defenders{};
    for (int s = 0, i = 0; s < 3; ++s)
      if (s != c.soloist) defenders[i++] = s;
    scoring.applyRound(defenders, marks, 120 - c.soloistPoints, c.soloistPoints, c.soloist);
    EXPECT_EQ(marks, c.after) << c.name;
  }
  // delta() is the marks after minus the marks before, seat by seat: {2, 4, 2} less {2, 4, 0}.
  const RoundRecord r{2, true, 45, 75, {2, 4, 0}, {2, 4, 2}};
  EXPECT_EQ(r.delta(), (Marks{0, 0, 2}));
}

// 11 marks are not yet enough under the default rules. In {0, 14, 14} seats 1 and 2 tie, and the
// lower seat loses.
TEST(MatchEngine, LoserIsMostMarksThenLowestSeat) {
  const GameRules rules;
  EXPECT_EQ(matchLoser({15, 0, 4}, rules), 0);
  EXPECT_EQ(matchLoser({13, 15, 0}, rules), 1);
  EXPECT_EQ(matchLoser({0, 14, 14}, rules), 1);
  EXPECT_EQ(matchLoser({11, 11, 11}, rules), std::nullopt);
}

class DealWatcher : public RecordingObserver {
 public:
  Task<> onDeal(Deal d) override {
    deals.push_back(d);
    co_return;
  }
  std::vector<Deal> deals;
};

TEST(MatchEngine, ResumedMatchSkipsTheFinishedDeals) {
  ManualExecutor ex;
  FirstLegalSeat seats[3];
  DealWatcher observer;
  PascalRandom random(77);
  MatchEngineOptions options;
  options.controllers = {&seats[0], &seats[1], &seats[2]};
  options.observer = &observer;
  GameRules quick;
  // One mark is enough to lose, so the match ends with the first round that gives marks.
  quick.tolvanMarks = 1;
  options.snapshot = MatchSnapshot{77, 3, {0, 0, 0}, quick};
  // The generator is handed over at the start of its sequence; passing over the deals of the three
  // finished rounds is left to the engine.
  options.random = &random;
  options.seed = 77;
  MatchEngine engine(std::move(options));
  const MatchResult result = runToEnd(ex, engine.run());
  ASSERT_TRUE(result.tolvan);

  PascalRandom expected(77);
  // One deal uses 24 steps, so three finished rounds use 72, and the next deal drawn here must be
  // the first one the observer sees.
  for (int i = 0; i < 72; ++i) expected.step();
  ASSERT_FALSE(observer.deals.empty());
  EXPECT_EQ(observer.deals[0], Deal::next(expected));
  EXPECT_EQ(engine.rules(), quick) << "the snapshot's rules win";
}

TEST(MatchEngine, PlaysToATolvanWithSnapshotsBetweenRounds) {
  ManualExecutor ex;
  FirstLegalSeat seats[3];
  seats[0].take = seats[1].take = seats[2].take = false;
  RecordingObserver observer;
  PascalRandom random(5);
  std::vector<MatchSnapshot> snapshots;
  MatchEngineOptions options;
  options.controllers = {&seats[0], &seats[1], &seats[2]};
  options.observer = &observer;
  options.onSnapshot = [&](const MatchSnapshot& s) { snapshots.push_back(s); };
  options.random = &random;
  options.seed = 5;
  MatchEngine engine(std::move(options));
  const MatchResult result = runToEnd(ex, engine.run());

  ASSERT_TRUE(result.tolvan);
  const auto& records = engine.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(observer.records, records);
  // Snapshots are taken between rounds, so the last round has none. The check above that records
  // is not empty keeps this unsigned subtraction from wrapping.
  EXPECT_EQ(snapshots.size(), records.size() - 1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].soloistPoints + records[i].pairPoints, 120);
    if (i > 0) {
      EXPECT_EQ(records[i].marksBefore, records[i - 1].marksAfter);
    }
    if (i < snapshots.size()) {
      // A snapshot's round counts the finished rounds: the one after records[0] says 1.
      EXPECT_EQ(snapshots[i].round, static_cast<int>(i) + 1);
      EXPECT_EQ(snapshots[i].marks, records[i].marksAfter);
      EXPECT_EQ(snapshots[i].seed, 5);
    }
  }
  EXPECT_EQ(result.marks, records.back().marksAfter);
  EXPECT_EQ(matchLoser(result.marks, GameRules{}), result.tolvan);
  // The last round finishes twice: once for the round, once for the match.
  const auto& calls = observer.calls;
  EXPECT_EQ(calls[calls.size() - 1], "finished");
  EXPECT_EQ(calls[calls.size() - 2], "scored");
  EXPECT_EQ(calls[calls.size() - 3], "finished");
}

TEST(MatchEngine, RoundLimitEndsWithoutALoser) {
  // Nobody can lose when no points band carries marks.
  GameRules gentle;
  // Both bands have to be zero; a sweep can only clear marks, so everybody stays at 0 until the
  // round limit stops the match.
  gentle.lowPenaltyMarks = 0;
  gentle.midPenaltyMarks = 0;
  ManualExecutor ex;
  FirstLegalSeat seats[3];
  GameObserver observer;
  PascalRandom random(1);
  MatchEngineOptions options;
  options.controllers = {&seats[0], &seats[1], &seats[2]};
  options.observer = &observer;
  options.random = &random;
  options.rules = gentle;
  MatchEngine engine(std::move(options));
  const MatchResult result = runToEnd(ex, engine.run());
  EXPECT_FALSE(result.tolvan);
  EXPECT_EQ(engine.records().size(), static_cast<std::size_t>(kRoundLimit));
}

}  // namespace
}  // namespace tolvan
