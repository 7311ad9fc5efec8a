// The game screen end to end, offscreen, through real widgets and real input:
// a whole match against Easy opponents, leaving and resuming, and undo.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "core/game_settings.h"
#include "game/saved_game.h"
#include "game_driver.h"

namespace tolvan::testing {
namespace {

class GameScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setAiDifficulty(AiDifficulty::easy);
    s.setUndoEnabled(true);
    GameRules rules;
    rules.tolvanMarks = 4;  // a short match
    s.setRules(rules);
  }

  // A fixed seed whose first round gives the person the widow, so every
  // kind of question comes up.
  static SavedGame newMatch() { return freshMatch(seedWithWidowForPerson(2026), GameSettings::instance().rules()); }

  static std::unique_ptr<MainGamePage> open(std::optional<SavedGame> save) {
    auto page = std::make_unique<MainGamePage>(save);
    page->resize(1280, 720);
    page->show();
    return page;
  }
};

TEST_F(GameScreen, PlaysAWholeMatchByTapsAndButtons) {
  auto page = open(newMatch());
  int questions = 0, plays = 0, rounds = 0, discards = 0;
  for (Question q = nextQuestion(*page); q != Question::gameOver; q = nextQuestion(*page)) {
    if (q == Question::none) {
      const Tolvan& g = *page->game();
      std::fprintf(stderr, "stalled: prompt=%d answered=%d play=%d picks=%d hand=%d legal=%d panel=%s\n",
                   g.prompt() ? int(g.prompt()->kind()) : -1, g.prompt() ? int(g.prompt()->answered()) : -1,
                   int(g.playQuestionPending()), int(g.discardPicks().size()), int(userHand(g).size()),
                   int(legalCards(g).size()),
                   page->overlay()->panel() ? qPrintable(page->overlay()->panel()->objectName()) : "none");
    }
    ASSERT_NE(q, Question::none) << "the match stalled after " << questions << " questions";

    ASSERT_LT(++questions, 2000);
    if (q == Question::play) {
      // Only legal cards rise: an illegal tap leaves the question open.
      const auto hand = userHand(*page->game());
      const auto legal = legalCards(*page->game());
      ++plays;
      ASSERT_FALSE(legal.empty());
      const std::size_t before = hand.size();
      answer(*page, q);
      ASSERT_TRUE(waitFor([&] { return userHand(*page->game()).size() == before - 1; }));
      continue;
    }
    if (q == Question::roundResult) ++rounds;
    if (q == Question::discard) ++discards;
    answer(*page, q);
  }
  const Tolvan& game = *page->game();
  ASSERT_TRUE(game.result());
  EXPECT_TRUE(game.result()->tolvan.has_value());
  EXPECT_GE(game.result()->marks[*game.result()->tolvan], 4);
  EXPECT_GT(plays, 0);
  EXPECT_GT(rounds, 0);
  EXPECT_GT(discards, 0);
  EXPECT_FALSE(game.canUndo());
  EXPECT_FALSE(button(*page, "undoButton"));
  // A finished match leaves nothing to resume.
  EXPECT_FALSE(SavedGame::load().has_value());
}

TEST_F(GameScreen, MasterShowsTheFeltWhileItsModelsLoadThenPlays) {
  GameSettings::instance().setAiDifficulty(AiDifficulty::master);
  auto page = open(newMatch());
  EXPECT_TRUE(page->loadingNeural());
  EXPECT_EQ(page->game(), nullptr) << "nothing but the felt while the models load";
  ASSERT_TRUE(waitFor([&] { return page->game() != nullptr; }));
  EXPECT_FALSE(page->loadingNeural());
  EXPECT_TRUE(page->neuralReady()) << "the shipped models load from the asset store";
  // The neural seats answer through their worker and the round goes on.
  for (int i = 0; i < 30; ++i) {
    const Question q = nextQuestion(*page);
    ASSERT_NE(q, Question::none) << "stalled after " << i << " questions";
    if (q == Question::gameOver) break;
    answer(*page, q);
  }
}

TEST_F(GameScreen, LeavingAndResumingFindsTheSameHandAndQuestion) {
  std::vector<Card> hand, legal;
  {
    auto page = open(newMatch());
    int plays = 0;
    for (Question q = nextQuestion(*page); ; q = nextQuestion(*page)) {
      ASSERT_NE(q, Question::none);
      if (q == Question::play && ++plays == 3) break;
      answer(*page, q);
    }
    hand = userHand(*page->game());
    legal = legalCards(*page->game());
  }  // the screen closes mid-round; the stored game stays
  const auto saved = SavedGame::load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->match.decisions.empty());

  auto resumed = open(saved);
  ASSERT_EQ(nextQuestion(*resumed), Question::play);
  EXPECT_EQ(userHand(*resumed->game()), hand);
  EXPECT_EQ(legalCards(*resumed->game()), legal);
  EXPECT_FALSE(GameSettings::instance().fastForward);
  // A resumed game has no undo point until the next question arrives.
  EXPECT_FALSE(resumed->game()->canUndo());
}

// Sizes that add up to 24 cards but that the deal does not follow used to
// reach the engine and corrupt the round; now they read as damaged data.
TEST_F(GameScreen, UnplayableStoredRulesAndSaveGiveADefaultNewMatch) {
  const char* unplayable = R"({"cardsPerHand":6,"widowSize":6,"tolvanMarks":4})";
  Storage::putString(keys::kRules, unplayable);
  SavedGame damaged = newMatch();
  Storage::putString(keys::kSavedGame,
                     QString::fromStdString(damaged.encode()).replace(R"(\"cardsPerHand\":7,\"widowSize\":3)",
                                                                      R"(\"cardsPerHand\":6,\"widowSize\":6)"));
  ASSERT_TRUE(Storage::getString(keys::kSavedGame)->contains(R"(\"widowSize\":6)"));
  EXPECT_FALSE(SavedGame::load().has_value());

  // Reloading reads every stored setting: keep this fixture's pace and opponents.
  GameSettings::instance().load();
  EXPECT_EQ(GameSettings::instance().rules(), GameRules{});
  playAtFullSpeed();
  GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
  auto page = open(newMatch());  // a new match takes the settings' rules
  ASSERT_NE(nextQuestion(*page), Question::none);
  EXPECT_EQ(page->game()->rules(), GameRules{});
  // Seven dealt, or ten while the soloist holds the widow.
  const std::size_t held = userHand(*page->game()).size();
  EXPECT_TRUE(held == 7 || held == 10) << held;
}

TEST_F(GameScreen, UndoReturnsToThePreviousQuestion) {
  auto page = open(newMatch());
  Question q = nextQuestion(*page);
  EXPECT_FALSE(page->game()->canUndo()) << "undo is not offered at the first question";
  std::vector<Card> previousHand;
  Question previous = Question::none;
  while (!(q == Question::play && page->game()->canUndo())) {
    ASSERT_NE(q, Question::none);
    // A discard is one question answered by several taps: note it at its start.
    if (q != Question::discard || page->game()->discardPicks().empty()) {
      previous = q;
      previousHand = userHand(*page->game());
    }
    answer(*page, q);
    q = nextQuestion(*page);
  }
  const auto seedNames = page->names();
  ASSERT_TRUE(waitFor([&] { return button(*page, "undoButton") != nullptr; }));
  QTest::mouseClick(button(*page, "undoButton"), Qt::LeftButton);
  EXPECT_EQ(nextQuestion(*page), previous);
  EXPECT_EQ(userHand(*page->game()), previousHand);
  EXPECT_EQ(page->names(), seedNames) << "undo keeps the opponents";
  EXPECT_FALSE(page->game()->canUndo()) << "undo is one level deep";
}

}  // namespace
}  // namespace tolvan::testing
