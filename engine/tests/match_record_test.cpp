/*
 * Checks that a match record survives encoding and decoding, that replaying it leads to the
 * recorded marks, and that damaged records are refused with an exact message. playedMatch plays a
 * real match and collects each round's decisions through an observer, and the tests then encode,
 * alter or replay the result. Two layers can refuse: decode judges the form of the text, while
 * replayRecord plays the decisions again and judges whether they fit the game. Both report through
 * FormatError.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "async/manual_executor.h"
#include "record/match_record.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::RandomSeat;

// Keeps each scored round's decisions while the engine still holds them.
class RoundKeeper : public GameObserver {
 public:
  // The decisions are read here, at the moment of scoring, because the engine's list covers the
  // current round only.
  Task<> onRoundScored(RoundRecord round) override {
    record.addRound(engine->decisions(), round);
    co_return;
  }
  // Must be set before the match runs, since scoring a round reads through it. The observer has to
  // exist before the engine, so playedMatch fills this in afterwards.
  const MatchEngine* engine = nullptr;
  MatchRecord record;
};

// A whole match of random legal play, written down as the app writes it.
MatchRecord playedMatch(std::uint32_t dealNumber) {
  RandomSeat a(1), b(2), c(3);
  RoundKeeper keeper;
  keeper.record.dealNumber = dealNumber;
  keeper.record.names = {"Ann", "Björn", "Cleo"};
  // The empty first strength takes the optional value through encoding and decoding too.
  keeper.record.strengths = {std::nullopt, AiDifficulty::hard, AiDifficulty::master};
  PascalRandom random(dealNumber);
  MatchEngineOptions options;
  options.controllers = {&a, &b, &c};
  options.observer = &keeper;
  options.random = &random;
  options.seed = dealNumber;
  MatchEngine engine(std::move(options));
  keeper.engine = &engine;
  ManualExecutor executor;
  const MatchResult result = runToEnd(executor, engine.run());
  // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile in a
  // function that returns a record.
  EXPECT_TRUE(result.tolvan);
  EXPECT_EQ(keeper.record.rounds.size(), engine.records().size());
  return keeper.record;
}

TEST(MatchRecord, AWholeMatchRoundTripsAndReplaysToItsMarks) {
  const MatchRecord record = playedMatch(424242);
  // Two rounds at least, so the replay has to carry marks from one round into the next.
  ASSERT_GE(record.rounds.size(), 2u);
  const std::string text = record.encode();
  EXPECT_EQ(MatchRecord::decode(text), record);

  // The replay starts from the decoded text, so it proves that the text alone holds enough to
  // rebuild the match.
  const RecordReplay replay = replayRecord(MatchRecord::decode(text));
  ASSERT_EQ(replay.rounds.size(), record.rounds.size());
  EXPECT_EQ(replay.rounds.back().marksAfter, record.rounds.back().marks);
  EXPECT_TRUE(replay.loser);

  // The keys come in the documented order.
  const Json j = Json::parse(text);
  std::vector<std::string> keys;
  // Json has to keep keys in the order they were added; a sorted object would put dealNumber
  // before format.
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "dealNumber", "rules", "names", "strengths",
                                            "rounds", "roundInPlay"}));
}

TEST(MatchRecord, ARunningMatchReplaysUpToTheRoundInPlay) {
  MatchRecord record = playedMatch(77);
  ASSERT_GE(record.rounds.size(), 2u);
  // Copied before pop_back destroys the round it belongs to.
  const DecisionList last = record.rounds.back().decisions;
  record.rounds.pop_back();
  // Five decisions are a safe prefix and an unfinished round, as the plays alone number 21. The
  // replay counts finished rounds only and finds no loser, because the deciding round is cut
  // short.
  record.roundInPlay.assign(last.begin(), last.begin() + 5);
  const RecordReplay replay = replayRecord(MatchRecord::decode(record.encode()));
  EXPECT_EQ(replay.rounds.size(), record.rounds.size());
  EXPECT_FALSE(replay.loser);
}

TEST(MatchRecord, ReplayRefusesARecordThatPartsFromTheGame) {
  const MatchRecord played = playedMatch(9001);
  struct Case {
    const char* message;
    std::function<void(MatchRecord&)> damage;
  };
  // Each change leaves the record well formed and makes it contradict the game. The points wrap at
  // 121 and the soloist at 3, so both stay in range and the replay, not a range check, has to
  // notice them.
  const std::vector<Case> cases = {
      {"a round does not reach the marks the record claims", [](MatchRecord& r) { r.rounds[0].marks[1] += 2; }},
      {"a round does not reach the marks the record claims",
       [](MatchRecord& r) { r.rounds[0].soloistPoints = (r.rounds[0].soloistPoints + 1) % 121; }},
      {"a round does not reach the marks the record claims",
       [](MatchRecord& r) { r.rounds[0].soloist = (r.rounds[0].soloist + 1) % 3; }},
      {"a round has fewer decisions than it plays", [](MatchRecord& r) { r.rounds[0].decisions.pop_back(); }},
      {"a round has more decisions than it plays",
       [](MatchRecord& r) { r.rounds[0].decisions.push_back(r.rounds[0].decisions.back()); }},
      {"a decision is not the one the game asks for",
       [](MatchRecord& r) { r.rounds[0].decisions[0] = PlayDecision{cardOf(1)}; }},
      // The leader of the first trick plays the card the next seat holds.
      {"a card played breaks the rules",
       [](MatchRecord& r) {
         DecisionList& d = r.rounds[0].decisions;
         // The last 21 decisions of a round are its plays, three seats with seven cards each;
         // whatever comes before them answers the widow. In a round of 23 decisions the first play
         // is at index 2.
         const std::size_t first = d.size() - 21;
         d[first] = d[first + 1];
       }},
      {"the record goes on after the match is over", [](MatchRecord& r) { r.rounds.push_back(r.rounds.back()); }},
      {"the record goes on after the match is over",
       [](MatchRecord& r) { r.roundInPlay = {TakeWidowDecision{false}}; }},
      {"the round in play is already over",
       [](MatchRecord& r) {
         // The finished round has to be copied into play before it is removed from the list.
         r.roundInPlay = r.rounds.back().decisions;
         r.rounds.pop_back();
       }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so one change cannot hide behind another.
    MatchRecord record = played;
    c.damage(record);
    // Caught by hand because EXPECT_THROW checks the type of an error but not its message.
    try {
      replayRecord(record);
      ADD_FAILURE() << "replayed: " << c.message;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(MatchRecord, DamagedFilesGetTheirMessage) {
  const std::string good = playedMatch(5).encode();
  // Makes one change to a good record. The pointer is a JSON pointer such as /rounds/0/soloist; a
  // null value removes that key, and other values are parsed as JSON, so a string needs its own
  // quotes.
  const auto with = [&](const std::string& pointer, const char* value) {
    Json j = Json::parse(good);
    if (value == nullptr) {
      const Json::json_pointer p(pointer);
      // Erasing works on the parent object: for /rounds/0/decisions the parent is /rounds/0 and
      // the key is decisions.
      j[p.parent_pointer()].erase(p.back());
    } else {
      j[Json::json_pointer(pointer)] = Json::parse(value);
    }
    return j.dump();
  };
  struct Case {
    std::string text;
    const char* message;
  };
  // Several values sit just outside a limit: 4294967296 is one more than 32 bits hold, seat 3
  // follows the last seat 2, and 121 points are one above the total. Eight cards per hand fail
  // because three such hands use up all 24 cards before the widow gets any.
  const std::vector<Case> cases = {
      {"", "the file is not JSON, or nests too deeply"},
      {good.substr(0, good.size() / 2), "the file is not JSON, or nests too deeply"},
      {std::string(40, '[') + std::string(40, ']'), "the file is not JSON, or nests too deeply"},
      {"[1,2,3]", "the file is not a Tolvan match record"},
      {R"({"v":1,"seed":1,"round":0})", "the file is not a Tolvan match record"},
      {with("/format", R"("tolvan-save")"), "the file is not a Tolvan match record"},
      {with("/version", nullptr), "the record has no valid version"},
      {with("/version", "1.5"), "the record has no valid version"},
      {with("/version", "2"), "the record was written by a newer Tolvan"},
      {with("/dealNumber", "4294967296"), "the deal number is not a number from 0 to 4294967295"},
      {with("/dealNumber", "-1"), "the deal number is not a number from 0 to 4294967295"},
      {with("/dealNumber", R"("12")"), "the deal number is not a number from 0 to 4294967295"},
      {with("/rules", nullptr), "the record has no rules"},
      {with("/rules", "[]"), "rules are not an object"},
      {with("/rules/cardsPerHand", "8"), "hands and widow do not add up to 24 cards"},
      {with("/names", R"(["a","b"])"), "names are not three short texts"},
      {with("/names/1", "7"), "names are not three short texts"},
      {with("/names/2", ("\"" + std::string(101, 'x') + "\"").c_str()), "names are not three short texts"},
      {with("/strengths/1", R"("grandmaster")"), "strengths are not three known strengths"},
      {with("/strengths", "{}"), "strengths are not three known strengths"},
      {with("/rounds", "{}"), "rounds are not a list"},
      {with("/rounds/0", "3"), "a round is not an object"},
      {with("/rounds/0/soloist", "3"), "a round's soloist is not a seat"},
      {with("/rounds/0/widowTaken", "1"), "a round's widow answer is not a bool"},
      {with("/rounds/0/soloistPoints", "121"), "a round's points are not from 0 to 120"},
      {with("/rounds/0/marks", "[1,2]"), "a round's marks are not three counts"},
      {with("/rounds/0/marks/0", "-1"), "a round's marks are not three counts"},
      {with("/rounds/0/decisions", nullptr), "a round's decisions are not a list"},
      {with("/rounds/0/decisions/0", R"({"t":"x"})"), "unknown decision"},
      {with("/rounds/0/decisions/2", R"({"t":"p","card":25})"), "not a card number"},
      {with("/roundInPlay", "7"), "the round in play is not a list of decisions"},
      {std::string(kMaxMatchRecordBytes + 1, ' '), "the file is too large for a match record"},
  };
  for (const Case& c : cases) {
    try {
      MatchRecord::decode(c.text);
      ADD_FAILURE() << "decoded: " << c.message;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A round over the most decisions a round holds.
  Json j = Json::parse(good);
  // Every added play is valid by itself, so only their number can be refused.
  for (int i = 0; i < 30; ++i) j["rounds"][0]["decisions"].push_back(Json::parse(R"({"t":"p","card":1})"));
  EXPECT_THROW(
      {
        try {
          MatchRecord::decode(j.dump());
        } catch (const FormatError& e) {
          EXPECT_STREQ(e.what(), "a round has too many decisions");
          // Thrown again so that EXPECT_THROW sees it; together the two checks cover both message
          // and type.
          throw;
        }
      },
      FormatError);
}

TEST(MatchRecord, LoadReadsAFileAndRefusesAMissingOne) {
  // The process number keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("tolvan-record-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const MatchRecord record = playedMatch(31);
  {
    // Binary mode writes the bytes unchanged, and the inner scope closes the stream so that
    // everything is on disk before load reads it.
    std::ofstream out(folder / "match.tolvan", std::ios::binary);
    out << record.encode();
  }
  EXPECT_EQ(MatchRecord::load(folder / "match.tolvan"), record);
  EXPECT_THROW(MatchRecord::load(folder / "none.tolvan"), FormatError);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolvan
