// The statistics screen: reached from the root menu's star button by mouse or
// keyboard, it shows the stored totals, and its reset asks first.
#include <QApplication>

#include "app_test_support.h"
#include "async/launch.h"
#include "core/game_settings.h"
#include "core/match_statistics.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "kit/panels.h"
#include "screens/main_menu.h"
#include "screens/statistics_page.h"
#include "screen_teardown.h"
#include "widget_test_support.h"

namespace tolvan {
namespace {

using testing::closeOpenScreens;
using testing::passGuardDelay;
using testing::tap;
using testing::waitFor;

class StatisticsScreen : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    GameSettings::instance().resetToDefaults();
    S::load(QLocale(QLocale::English));
    window.resize(1280, 720);
    navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
    window.show();
    navigator->setRoot("/");
  }
  void TearDown() override {
    closeOpenScreens(window, *navigator);
    StoreTest::TearDown();
  }
  StatisticsPage* shown() { return dynamic_cast<StatisticsPage*>(navigator->top()); }

  QWidget window;
  Navigator* navigator = nullptr;
};

// Two hard matches: one won, one abandoned; the person soloist once with 4
// marks and defender twice with 4 in all.
void storeTwoMatches() {
  MatchStatistics::matchStarted(1, AiDifficulty::hard);
  MatchStatistics::roundScored(1, AiDifficulty::hard, 0, RoundRecord{0, true, 20, 100, {0, 0, 0}, {4, 0, 0}});
  MatchStatistics::roundScored(1, AiDifficulty::hard, 1, RoundRecord{1, false, 40, 80, {4, 0, 0}, {4, 2, 0}});
  MatchStatistics::matchFinished(1, AiDifficulty::hard, MatchResult{1, {4, 12, 0}});
  MatchStatistics::matchStarted(2, AiDifficulty::hard);
  MatchStatistics::roundScored(2, AiDifficulty::hard, 0, RoundRecord{2, true, 100, 20, {0, 0, 0}, {4, 4, 0}});
  MatchStatistics::matchStarted(3, AiDifficulty::easy);
}

TEST_F(StatisticsScreen, TheStarButtonOpensTheTotalsByMouseAndByKeyboard) {
  storeTwoMatches();
  QWidget* star = navigator->root()->findChild<QWidget*>("StatsButton");
  ASSERT_TRUE(star);
  tap(star);
  ASSERT_TRUE(waitFor([&] { return shown() != nullptr; }));
  StatisticsPage* page = shown();
  struct Case {
    int line, column;
    const char* text;
  };
  const Case cases[] = {
      {0, 2, "2"},   {0, 0, "1"},   {0, 4, "3"},  // played: hard, easy, all
      {1, 2, "1"},   {2, 2, "1"},   {3, 2, "1"},   {4, 2, "0"},  // finished, abandoned, won, tolvan
      {6, 2, "4.0"}, {7, 2, "2.0"}, {6, 1, "—"},  // marks per round as soloist, as defender
      {8, 2, "4"},   {9, 4, "4"},   {8, 0, "—"},  // best and worst
      {2, 0, "1"},  // the easy match in progress has no stored game left: abandoned
  };
  for (const Case& c : cases) EXPECT_EQ(page->cellText(c.line, c.column), QString::fromUtf8(c.text)) << c.line;

  // Esc goes back to the menu; Tab then Enter on the star opens it again. With
  // the match stored to resume, it is in progress, not abandoned.
  QTest::keyClick(navigator, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return shown() == nullptr; }));
  MatchSave save;
  save.snapshot.seed = 3;
  SavedGame{save, AiDifficulty::easy}.store();
  star->setFocus(Qt::TabFocusReason);
  QTest::keyClick(star, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return shown() != nullptr; }));
  EXPECT_EQ(shown()->cellText(2, 0), "0");
}

TEST_F(StatisticsScreen, ResetAsksAndOnlyAConfirmedOneClearsTheTotals) {
  storeTwoMatches();
  auto* page = new StatisticsPage;
  launch(uiExecutor(), navigator->push(page));
  passGuardDelay();
  tap(page->findChild<QWidget*>("StatsResetRow"));
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) != nullptr; }));
  ASSERT_TRUE(testing::tapTextButton(&window, "Cancel"));
  ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&window) == nullptr; }));
  EXPECT_EQ(page->cellText(0, 4), "3");
  EXPECT_EQ(combinedTotals(MatchStatistics::load()).played, 3);

  tap(page->findChild<QWidget*>("StatsResetRow"));
  DialogRoute* route = nullptr;
  ASSERT_TRUE(waitFor([&] { return (route = DialogRoute::openOver(&window)) != nullptr; }));
  passGuardDelay();
  tap(testing::buttonLabelled<PillButton>(route, "Reset"));
  ASSERT_TRUE(waitFor([&] { return page->cellText(0, 4) == "0"; }));
  EXPECT_EQ(combinedTotals(MatchStatistics::load()), StrengthTotals{});
}

TEST(StatisticsCells, CountsAveragesAndNone) {
  EXPECT_EQ(statisticsCell(std::nullopt, true), QString::fromUtf8("—"));
  EXPECT_EQ(statisticsCell(7, false), "7");
  EXPECT_EQ(statisticsCell(4.0 / 3, true), "1.3");
  EXPECT_EQ(statisticsCell(-2, true), QString::fromUtf8("−2.0"));
}

}  // namespace
}  // namespace tolvan
