// The look back at a scored round on the real game screen: it opens from the
// round's result and from the score sheet, shows the round at once with every
// hand, fills in the verdicts from its worker thread, steps by keys, slider
// and buttons, and closes back to the match, which goes on untouched.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSlider>

#include "app_test_support.h"
#include "core/texts.h"
#include "game_driver.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"

namespace tolvan::testing {
namespace {

class RoundReviewScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
  }

  // Plays the first round to its result.
  static void playToResult(MainGamePage& page) {
    for (int i = 0; i < 200; ++i) {
      const Question q = nextQuestion(page);
      ASSERT_NE(q, Question::none) << "the match stalled";
      if (q == Question::roundResult) return;
      answer(page, q);
    }
    FAIL() << "no round result";
  }

  // Every key of the store with its value: the save and the statistics live there.
  static QStringList wholeStore() {
    QStringList out;
    for (const QString& key : storedKeys()) out << key + "=" + storedValue(key);
    return out;
  }
};

TEST_F(RoundReviewScreen, OpensFromTheResultFillsInVerdictsAndSteps) {
  auto page = openGamePage(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
  playToResult(*page);
  const std::optional<MatchSave> before = page->game()->currentSave();
  ASSERT_TRUE(press(*page, "roundResultReview"));
  RoundReview* review = page->review();
  ASSERT_NE(review, nullptr);
  // The round shows at once: the person's dealt hand, the deal's step, nine
  // decisions to judge (widow, put-back, seven cards).
  EXPECT_EQ(review->step(), 0);
  EXPECT_EQ(review->stepCount(), 8);
  EXPECT_EQ(review->verdictCount(), 9);
  EXPECT_EQ(review->shownHand(0).size(), 7u);
  ASSERT_TRUE(waitFor([&] { return review->verdictsDone() == review->verdictCount(); }, 60000));
  const S s = S::of();
  EXPECT_TRUE(review->verdictText().contains(s.reviewTook()) || review->verdictText().contains(s.reviewRefused()));
  EXPECT_FALSE(review->verdictText().contains(s.reviewWorking()));

  // Right steps to the first trick, the slider to the last, Left back.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(review->step(), 1);
  EXPECT_TRUE(review->verdictText().startsWith(s.reviewPlayed("").left(5)));
  review->findChild<QSlider*>("reviewSlider")->setValue(7);
  EXPECT_EQ(review->step(), 7);
  EXPECT_TRUE(review->shownHand(0).empty());  // its last card lies in the trick
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(review->step(), 6);
  ASSERT_TRUE(press(*page, "reviewPrevious"));
  EXPECT_EQ(review->step(), 5);

  // Esc closes it; the round's result is still up and the save unchanged.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return page->review() == nullptr; }));
  EXPECT_EQ(currentQuestion(*page), Question::roundResult);
  EXPECT_EQ(page->game()->currentSave(), before);
}

TEST_F(RoundReviewScreen, OpensFromTheScoreSheetRow) {
  auto page = openGamePage(freshMatch(7, GameRules{}));
  playToResult(*page);
  answer(*page, Question::roundResult);
  page->showSheet();
  ASSERT_NE(page->sheet(), nullptr);
  QWidget* link = page->sheet()->reviewLink(0);
  ASSERT_NE(link, nullptr);
  // The sheet's Tab order reaches the row's link.
  link->setFocus(Qt::TabFocusReason);
  QTest::keyClick(link, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return page->review() != nullptr; }));
  EXPECT_EQ(page->sheet(), nullptr);
  RoundReview* review = page->review();
  EXPECT_TRUE(review->replayable());
  ASSERT_TRUE(waitFor([&] { return review->verdictsDone() == review->verdictCount(); }, 60000));
  ASSERT_TRUE(press(*page, "reviewClose"));
  ASSERT_TRUE(waitFor([&] { return page->review() == nullptr; }));
}

TEST_F(RoundReviewScreen, PracticeDealsTheSameCardsAndLeavesTheMatchAsItWas) {
  const std::int64_t seed = seedWithWidowForPerson(2026);
  auto page = openGamePage(freshMatch(seed, GameRules{}));
  playToResult(*page);
  Tolvan* match = page->game();
  const std::optional<MatchSave> undo = match->undoPoint();
  const QStringList store = wholeStore();
  ASSERT_TRUE(press(*page, "roundResultPlayAgain"));
  ASSERT_TRUE(waitFor([&] { return page->practicing(); }));
  ASSERT_NE(page->game(), match);
  EXPECT_NE(button(*page, "practiceBar"), nullptr);

  // The same cards: the person holds the widow again, with the hand dealt.
  ASSERT_EQ(nextQuestion(*page), Question::widow);
  std::vector<Card> hand = userHand(*page->game());
  CardList dealt = dealOfRound(seed, 0).hands[0];
  std::sort(hand.begin(), hand.end(), [](Card a, Card b) { return a.number() < b.number(); });
  std::sort(dealt.begin(), dealt.end(), [](Card a, Card b) { return a.number() < b.number(); });
  EXPECT_EQ(CardList(hand.begin(), hand.end()), dealt);
  // A whole practice round: no undo offered, no review, nothing stored or counted.
  for (Question q = nextQuestion(*page); q != Question::roundResult; q = nextQuestion(*page)) {
    ASSERT_NE(q, Question::none) << "the practice stalled";
    answer(*page, q);
    EXPECT_EQ(button(*page, "undoButton"), nullptr);
  }
  EXPECT_EQ(button(*page, "roundResultReview"), nullptr);
  EXPECT_EQ(wholeStore(), store);

  ASSERT_TRUE(press(*page, "practiceBack"));
  ASSERT_TRUE(waitFor([&] { return !page->practicing(); }));
  EXPECT_EQ(page->game(), match);
  EXPECT_EQ(nextQuestion(*page), Question::roundResult);
  EXPECT_EQ(match->undoPoint(), undo);
  EXPECT_EQ(wholeStore(), store);
  // And the match goes on from its result.
  answer(*page, Question::roundResult);
  EXPECT_NE(nextQuestion(*page), Question::none);
}

}  // namespace
}  // namespace tolvan::testing
