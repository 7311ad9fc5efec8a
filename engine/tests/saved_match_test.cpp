#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ai/ai_seats.h"
#include "ai/heuristic_ai.h"
#include "async/manual_executor.h"
#include "rules/match_save.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::numbers;

// A question to the person's seat as the game sees it.
struct Question {
  std::string kind;  // "widow", "discard" or "play"
  CardList hand;
  CardList shown;  // the widow for the widow question, the legal cards for a play
  friend bool operator==(const Question&, const Question&) = default;
};

// The person's seat: answers as the Normal seat would and writes down every
// question with the save the game writes at it.
class PersonSeat : public PlayerController {
 public:
  PersonSeat(const MatchEngine*& engine, const MatchSnapshot& snapshot) : _engine(engine), _snapshot(snapshot) {}

  Task<bool> takeWidow(WidowContext c) override {
    _note("widow", c.hand, c.widow);
    co_return HeuristicAi::widowAnswer(c);
  }
  Task<CardList> discard(DiscardContext c) override {
    _note("discard", c.hand, {});
    co_return HeuristicAi::discardAnswer(c);
  }
  Task<Card> play(PlayContext c) override {
    _note("play", c.hand, c.legal);
    co_return _normal.playAnswer(c);
  }

  std::vector<std::pair<MatchSave, Question>> asked;

 private:
  void _note(const char* kind, const CardList& hand, const CardList& shown) {
    asked.emplace_back(MatchSave{_snapshot, _engine->decisions()}, Question{kind, hand, shown});
  }
  const MatchEngine*& _engine;
  const MatchSnapshot& _snapshot;
  HeuristicAi _normal{1};
};

// Plays the match from the save (a fresh one without) against two seats of
// the strength, as the game does, and gives every question the person got.
std::vector<std::pair<MatchSave, Question>> playFrom(std::int64_t seed, AiDifficulty strength,
                                                     const std::optional<MatchSave>& save = std::nullopt) {
  PascalRandom random(seed);
  MatchSnapshot snapshot = save ? save->snapshot : MatchSnapshot{seed, 0, {0, 0, 0}, GameRules{}};
  const MatchEngine* running = nullptr;
  PersonSeat person(running, snapshot);
  auto left = controllerFor(strength, random);
  auto right = controllerFor(strength, random);
  GameObserver quiet;
  MatchEngine engine(MatchEngineOptions{{&person, left.get(), right.get()},
                                        &quiet,
                                        [&](const MatchSnapshot& s) { snapshot = s; },
                                        save ? save->decisions : DecisionList{},
                                        save ? std::optional(save->snapshot) : std::nullopt,
                                        &random,
                                        seed,
                                        GameRules{},
                                        {}});
  running = &engine;
  ManualExecutor executor;
  runToEnd(executor, engine.run());
  return std::move(person.asked);
}

Question resumedAt(const MatchSave& save, AiDifficulty strength) {
  const auto asked = playFrom(save.snapshot.seed, strength, save);
  EXPECT_FALSE(asked.empty());
  return asked.empty() ? Question{} : asked.front().second;
}

CardList cardsOfJson(const Json& numbers) {
  CardList out;
  for (const Json& n : numbers) out.push_back(cardOf(n.get<int>()));
  return out;
}

// Matches against Hard saved by an earlier build, with the question each
// resumed at then: they resume at the same question with the same hands.
TEST(SavedMatch, EarlierHardSavesResumeAtTheSameQuestion) {
  const std::filesystem::path folder = std::filesystem::path(TOLVAN_ENGINE_TEST_DATA) / "saves";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const Json fixture = Json::parse(text.str());
    const Json stored = Json::parse(fixture.at("stored").get<std::string>());
    ASSERT_EQ(stored.at("difficulty"), "hard") << entry.path();
    const auto save = MatchSave::decode(stored.at("match").get<std::string>());
    ASSERT_TRUE(save) << entry.path();
    const Question expected{fixture.at("question").get<std::string>(), cardsOfJson(fixture.at("hand")),
                            cardsOfJson(fixture.at("shown"))};
    const Question resumed = resumedAt(*save, AiDifficulty::hard);
    EXPECT_EQ(resumed.kind, expected.kind) << entry.path();
    EXPECT_EQ(numbers(resumed.hand), numbers(expected.hand)) << entry.path();
    EXPECT_EQ(numbers(resumed.shown), numbers(expected.shown)) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 3);
}

// Whatever the computer seats do in earlier rounds, a save made at any
// question resumes with the hands and the legal cards the person had.
TEST(SavedMatch, EveryQuestionOfAMatchResumesAsItWasAsked) {
  for (AiDifficulty strength : {AiDifficulty::hard, AiDifficulty::normal}) {
    for (std::int64_t seed : {3, 8, 21}) {
      const auto asked = playFrom(seed, strength);
      ASSERT_GT(asked.size(), 20u);
      // Every fifth question keeps the test quick and still reaches late rounds.
      for (std::size_t i = 0; i < asked.size(); i += 5) {
        const auto& [save, question] = asked[i];
        EXPECT_EQ(resumedAt(save, strength), question)
            << nameOf(strength) << " seed " << seed << " round " << save.snapshot.round << " question " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tolvan
