// The score sheet and the statistics on the real game screen: the sheet shows
// the engine's round records (across a resume too), opens from the scorepad
// and the game-over panel, and a resumed match counts once.
#include <gtest/gtest.h>

#include <QApplication>

#include "app_test_support.h"
#include "core/match_statistics.h"
#include "core/texts.h"
#include "game_driver.h"
#include "screens/score_sheet.h"
#include "screens/scorepad.h"

namespace tolvan::testing {
namespace {

// Plays real matches with easy opponents under a limit of four marks, so a whole match ends within
// a few rounds. The tests gather the engine's records and compare them with the sheet's cells.
class ScoreSheetScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    GameSettings& s = GameSettings::instance();
    s.setAiDifficulty(AiDifficulty::easy);
    GameRules rules;
    rules.tolvanMarks = 4;  // a short match
    s.setRules(rules);
  }


  // Answers questions until `stop` holds for the one asked.
  static void playUntil(MainGamePage& page, const std::function<bool(Question)>& stop) {
    // The bound turns a match that never meets the condition into a failure instead of an endless
    // loop.
    for (int i = 0; i < 2000; ++i) {
      const Question q = nextQuestion(page);
      ASSERT_NE(q, Question::none) << "the match stalled";
      // The condition is tried before answering, so the page is left with that question still
      // open.
      if (stop(q)) return;
      answer(page, q);
    }
    FAIL() << "no end";
  }

  static void expectSheetShows(const ScoreSheet& sheet, const QStringList& names, const std::vector<RoundRecord>& rounds) {
    ASSERT_EQ(sheet.lineCount(), static_cast<int>(rounds.size()) + 1);
    const S s = S::of();
    for (std::size_t i = 0; i < rounds.size(); ++i) {
      const RoundRecord& r = rounds[i];
      const int line = static_cast<int>(i);
      EXPECT_EQ(sheet.cellText(line, ScoreSheet::round), QString::number(line + 1));
      EXPECT_EQ(sheet.cellText(line, ScoreSheet::soloist), names[r.soloistSeat]) << line;
      EXPECT_EQ(sheet.cellText(line, ScoreSheet::widow), r.widowTaken ? s.sheetWidowTaken() : s.sheetWidowRefused());
      EXPECT_EQ(sheet.cellText(line, ScoreSheet::soloPoints), QString::number(r.soloistPoints));
      EXPECT_EQ(sheet.cellText(line, ScoreSheet::pairPoints), QString::number(r.pairPoints));
      for (int seat = 0; seat < 3; ++seat) {
        const int d = r.delta()[static_cast<std::size_t>(seat)];
        const QString shown = sheet.cellText(line, ScoreSheet::Column(ScoreSheet::marks0 + seat));
        // No change shows as a dash, a gain of 2 as +2 and a loss of 2 with a true minus sign, not
        // the keyboard's hyphen.
        if (d == 0) EXPECT_EQ(shown, QString::fromUtf8("—"));
        else EXPECT_EQ(shown, d > 0 ? QString("+%1").arg(d) : QString::fromUtf8("−%1").arg(-d));
      }
    }
    for (int seat = 0; seat < 3; ++seat) {
      EXPECT_EQ(sheet.cellText(static_cast<int>(rounds.size()), ScoreSheet::Column(ScoreSheet::marks0 + seat)),
                QString::number(rounds.back().marksAfter[static_cast<std::size_t>(seat)]));
    }
  }
};

// Plays one round, closes the page, resumes from the store and finishes the match. The records of
// both pages joined together must be what the final sheet shows.
TEST_F(ScoreSheetScreen, ShowsTheEngineRecordsOfTheWholeMatchAcrossAResume) {
  const std::int64_t seed = seedWithWidowForPerson(2026);
  std::vector<RoundRecord> rounds;
  QStringList names;
  {
    auto page = openGamePage(freshMatch(seed, GameSettings::instance().rules()));
    int results = 0;
    // Into the second round, then the screen closes; the stored game stays.
    playUntil(*page, [&](Question q) {
      if (q == Question::roundResult) ++results;
      // A card question in the first round comes while results is still 0, so this stops at the
      // first card question of the second round.
      return results == 1 && q == Question::play;
    });
    rounds = page->game()->records();
    names = page->names();
    // The second round is under way but not scored, so it has no record yet.
    ASSERT_EQ(rounds.size(), 1u);
    // The scorepad opens the sheet; Esc closes it.
    auto* pad = page->findChild<QWidget*>("scorepad");
    QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
    ASSERT_TRUE(page->sheet());
    expectSheetShows(*page->sheet(), names, rounds);
    QTest::keyClick(page->sheet()->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(page->sheet());
    // Reached by Tab, Enter opens it as well.
    pad->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pad, Qt::Key_Return);
    ASSERT_TRUE(page->sheet());
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_TRUE(page->sheet()->isAncestorOf(QApplication::focusWidget())) << "Tab left the sheet";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(pad->hasFocus()) << "the keyboard returns to the pad";
  }
  auto page = openGamePage(SavedGame::load());
  playUntil(*page, [](Question q) { return q == Question::gameOver; });
  // Rounds count from 0, so the resumed game begins at the second one and its records lack the
  // first. That is why they are appended to the record kept from the closed page.
  EXPECT_EQ(page->game()->firstRound(), 1);
  for (const RoundRecord& r : page->game()->records()) rounds.push_back(r);
  ASSERT_GE(rounds.size(), 2u);
  ASSERT_TRUE(press(*page, "gameOverSheet"));
  ASSERT_TRUE(page->sheet());
  expectSheetShows(*page->sheet(), names, rounds);

  // The resumed match counted once, every round in it.
  const StrengthTotals t = MatchStatistics::load()[static_cast<std::size_t>(AiDifficulty::easy)];
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(t.finished, 1);
  EXPECT_EQ(t.abandoned, 0);
  // Exactly one of the two endings may be counted for the single finished match.
  EXPECT_EQ(t.won + t.tolvan, 1);
  // The person is either soloist or defender in a round, so the two counts add up to the number of
  // rounds.
  EXPECT_EQ(t.soloRounds + t.defenderRounds, static_cast<int>(rounds.size()));
  // With one match counted, the best result is simply the person's final marks, seat 0.
  EXPECT_EQ(t.best, rounds.back().marksAfter[0]);
}

TEST_F(ScoreSheetScreen, BeforeAnyRoundTheSheetSaysSo) {
  auto page = openGamePage(freshMatch(seedWithWidowForPerson(2026), GameSettings::instance().rules()));
  // Waits until the match has asked something, so the sheet opens over a running first round.
  ASSERT_NE(nextQuestion(*page), Question::none);
  page->showSheet();
  ASSERT_TRUE(page->sheet());
  // Without records even the totals line is left out, so the count is 0 and not 1.
  EXPECT_EQ(page->sheet()->lineCount(), 0);
  ASSERT_TRUE(press(*page, "scoreSheetClose"));
  EXPECT_FALSE(page->sheet());
}

}  // namespace
}  // namespace tolvan::testing
