// Match records through the real screens: saved from the game-over panel and
// from the statistics to a real file, opened from the main menu onto the score
// sheet and each round's look back, and a damaged or changed file refused with
// its message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "app.h"
#include "app_test_support.h"
#include "async/launch.h"
#include "core/storage.h"
#include "core/texts.h"
#include "game_driver.h"
#include "kit/navigator.h"
#include "screen_teardown.h"
#include "screens/main_menu.h"
#include "screens/record_view.h"
#include "screens/round_review.h"
#include "screens/score_sheet.h"
#include "screens/statistics_page.h"
#include "widget_test_support.h"

namespace tolvan::testing {
namespace {

class MatchRecordScreen : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    playAtFullSpeed();
    S::load(QLocale(QLocale::English));
    GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
    ASSERT_TRUE(folder.isValid());
  }

  // A short match (the first marks lose it) played to its end on the game screen.
  static void playToGameOver(MainGamePage& page) {
    for (int i = 0; i < 2000; ++i) {
      const Question q = nextQuestion(page);
      ASSERT_NE(q, Question::none) << "the match stalled";
      if (q == Question::gameOver) return;
      answer(page, q);
    }
    FAIL() << "no game over";
  }

  static bool dialogSays(QWidget* window, const QString& text) {
    DialogRoute* dialog = DialogRoute::openOver(window);
    if (!dialog) return false;
    for (DialogMessage* m : dialog->findChildren<DialogMessage*>()) {
      if (m->text().contains(text.toHtmlEscaped())) return true;
    }
    return false;
  }

  // The root menu in a navigator.
  MainMenuPage* openMenu() {
    window.resize(1000, 700);
    navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    navigator->addRoute("/game", [](const std::any&) { return new QWidget; });
    navigator->addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
    window.show();
    navigator->setRoot("/");
    return static_cast<MainMenuPage*>(navigator->root());
  }

  // The root menu, its "Open record…" reading path.
  MainMenuPage* openFromMenu(const QString& path) {
    MainMenuPage* menu = openMenu();
    menu->chooseRecordFile = [path] { return path; };
    passGuardDelay();
    tap(buttonLabelled(menu, S::of().recordOpen()));
    return menu;
  }

  void TearDown() override {
    if (navigator) closeOpenScreens(window, *navigator);
    StoreTest::TearDown();
  }

  // A short match played to its end and saved as a record at path.
  void saveFinishedMatch(const QString& path) {
    GameRules quick;
    quick.tolvanMarks = 1;
    auto page = openGamePage(freshMatch(2027, quick));
    playToGameOver(*page);
    ASSERT_TRUE(page->saveRecord(path));
  }

  // The whole app as the file manager starts it, with file on its command
  // line: steps run once its loop runs, then the app quits.
  static int runApp(const QString& file, const std::function<void(TolvanApp&)>& steps) {
    AppStart start;
    start.geometry = QRect(40, 40, 1000, 700);
    start.arguments = {file};
    start.showSplash = false;
    QPointer<TolvanApp> app;
    start.windowCreated = [&app](QWidget* w) { app = static_cast<TolvanApp*>(w); };
    QTimer::singleShot(0, [&app, &steps] {
      if (app) {
        steps(*app);
        closeOpenScreens(*app, *app->navigator());
      } else {
        ADD_FAILURE() << "no window";
      }
      QCoreApplication::exit(0);
    });
    return appMain(*static_cast<QApplication*>(QCoreApplication::instance()), start);
  }

  QTemporaryDir folder;
  QWidget window;
  Navigator* navigator = nullptr;
};

TEST_F(MatchRecordScreen, SavedAtTheEndOfAMatchAndOpenedRoundByRound) {
  GameRules quick;
  quick.tolvanMarks = 1;
  auto page = openGamePage(freshMatch(2027, quick));
  playToGameOver(*page);
  const QString path = folder.filePath("match.tolvan");
  page->chooseRecordFile = [path] { return path; };
  ASSERT_TRUE(press(*page, "gameOverSaveRecord"));
  ASSERT_TRUE(waitFor([&] { return dialogSays(page.get(), S::of().recordSaved()); }));
  DialogRoute::openOver(page.get())->close(std::nullopt);

  const MatchRecord record = MatchRecord::load(path.toStdString());
  const RecordReplay replay = replayRecord(record);
  EXPECT_EQ(replay.rounds, page->matchRounds());
  EXPECT_TRUE(replay.loser);
  EXPECT_EQ(record.dealNumber, 2027u);
  EXPECT_EQ(record.names[1], page->names().value(1).toStdString());
  EXPECT_EQ(record.strengths[2], AiDifficulty::easy);
  EXPECT_TRUE(record.roundInPlay.empty());

  openFromMenu(path);
  RecordView* view = nullptr;
  ASSERT_TRUE(waitFor([&] { return (view = window.findChild<RecordView*>()) != nullptr; }));
  ASSERT_EQ(view->sheet()->lineCount(), static_cast<int>(record.rounds.size()) + 1);
  EXPECT_EQ(view->sheet()->cellText(0, ScoreSheet::soloPoints), QString::number(record.rounds[0].soloistPoints));
  EXPECT_EQ(view->sheet()->title(), S::of().recordTitle());
  ASSERT_NE(view->sheet()->reviewLink(0), nullptr);
  view->showReview(0);
  ASSERT_NE(view->review(), nullptr);
  EXPECT_TRUE(view->review()->replayable());
  EXPECT_EQ(view->review()->stepCount(), 8);
  EXPECT_TRUE(view->handleBack());
  ASSERT_TRUE(waitFor([&] { return view->review() == nullptr; }));
}

// The statistics keep a finished match as the best and the worst: their rows
// write its record, which reads back and replays to the marks the statistics
// show; statistics from before records were kept say why there is none.
TEST_F(MatchRecordScreen, SavedFromTheStatisticsBestAndWorstMatch) {
  GameRules quick;
  quick.tolvanMarks = 1;
  {
    auto page = openGamePage(freshMatch(2029, quick));
    playToGameOver(*page);
    ASSERT_FALSE(page->matchRounds().empty());
  }
  openMenu();
  auto* stats = new StatisticsPage;
  launch(uiExecutor(), navigator->push(stats));
  ASSERT_TRUE(waitFor([&] { return navigator->top() == stats; }));
  const QString best = stats->cellText(8, 4);

  for (const char* row : {"StatsSaveBest", "StatsSaveWorst"}) {
    const QString path = folder.filePath(QString(row) + ".tolvan");
    stats->chooseRecordFile = [path] { return path; };
    auto* link = stats->findChild<QWidget*>(row);
    ASSERT_NE(link, nullptr) << row;
    // By keyboard: the row takes the focus and Return saves.
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialogSays(&window, S::of().recordSaved()); })) << row;
    DialogRoute::openOver(&window)->close(std::nullopt);
    ASSERT_TRUE(runPosted());

    const MatchRecord record = MatchRecord::load(path.toStdString());
    const RecordReplay replay = replayRecord(record);
    EXPECT_TRUE(replay.loser) << row;
    EXPECT_EQ(record.dealNumber, 2029u);
    EXPECT_EQ(QString::number(replay.rounds.back().marksAfter[0]), best) << row;
  }

  // As statistics written before records were kept: no row, and the reason.
  Storage::remove("stats_easy_best_record");
  navigator->pop(stats);
  ASSERT_TRUE(waitFor([&] { return navigator->top() != stats; }));
  stats = new StatisticsPage;
  launch(uiExecutor(), navigator->push(stats));
  ASSERT_TRUE(waitFor([&] { return navigator->top() == stats; }));
  EXPECT_EQ(stats->findChild<QWidget*>("StatsSaveBest"), nullptr);
  auto* reason = stats->findChild<QLabel*>("StatsNoBestRecord");
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->text(), S::of().statsNoBestRecord());
  EXPECT_NE(stats->findChild<QWidget*>("StatsSaveWorst"), nullptr);
  EXPECT_EQ(stats->cellText(8, 4), best);
}

TEST_F(MatchRecordScreen, TheAppStartedWithARecordShowsItOnTheRecordScreen) {
  const QString path = folder.filePath("match.tolvan");
  saveFinishedMatch(path);
  const MatchRecord record = MatchRecord::load(path.toStdString());
  const int status = runApp(path, [&](TolvanApp& app) {
    RecordView* view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = app.findChild<RecordView*>()) != nullptr; }));
    EXPECT_EQ(app.navigator()->top(), view);
    EXPECT_EQ(view->sheet()->title(), S::of().recordTitle());
    EXPECT_EQ(view->sheet()->lineCount(), static_cast<int>(record.rounds.size()) + 1);
  });
  EXPECT_EQ(status, 0);
}

// A damaged file on the command line gets its message over the menu, and the
// app goes on: the menu opens a good record after it.
TEST_F(MatchRecordScreen, TheAppStartedWithADamagedFileSaysSoAndStaysUsable) {
  const QString good = folder.filePath("good.tolvan");
  saveFinishedMatch(good);
  // Cut short, as a download broken off.
  QFile whole(good);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray text = whole.readAll();
  const QString bad = folder.filePath("bad.tolvan");
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.left(text.size() / 2));
  file.close();
  const int status = runApp(bad, [&](TolvanApp& app) {
    ASSERT_TRUE(waitFor([&] { return dialogSays(&app, S::of().recordUnreadable()); }));
    EXPECT_EQ(app.findChild<RecordView*>(), nullptr);
    DialogRoute::openOver(&app)->close(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return DialogRoute::openOver(&app) == nullptr; }));
    auto* menu = dynamic_cast<MainMenuPage*>(app.navigator()->top());
    ASSERT_NE(menu, nullptr);
    menu->chooseRecordFile = [good] { return good; };
    passGuardDelay();
    tap(buttonLabelled(menu, S::of().recordOpen()));
    ASSERT_TRUE(waitFor([&] { return app.findChild<RecordView*>() != nullptr; }));
  });
  EXPECT_EQ(status, 0);
}

TEST_F(MatchRecordScreen, ARunningMatchSavesUpToItsQuestion) {
  auto page = openGamePage(freshMatch(seedWithWidowForPerson(2028), GameRules{}));
  ASSERT_EQ(nextQuestion(*page), Question::widow);
  const QString path = folder.filePath("running.tolvan");
  ASSERT_TRUE(page->saveRecord(path));
  const MatchRecord record = MatchRecord::load(path.toStdString());
  EXPECT_TRUE(record.rounds.empty());
  EXPECT_FALSE(replayRecord(record).loser);
  // Nowhere to write: refused, nothing written.
  EXPECT_FALSE(page->saveRecord(folder.filePath("no/such/folder/x.tolvan")));
}

TEST_F(MatchRecordScreen, ADamagedOrChangedFileShowsItsMessage) {
  GameRules quick;
  quick.tolvanMarks = 1;
  auto page = openGamePage(freshMatch(2027, quick));
  playToGameOver(*page);
  const QString good = folder.filePath("good.tolvan");
  ASSERT_TRUE(page->saveRecord(good));
  MatchRecord changed = MatchRecord::load(good.toStdString());
  changed.rounds[0].marks[0] += 4;
  struct Case {
    QByteArray text;
    QString message;
  };
  const Case cases[] = {
      {"{\"format\":\"tolvan-match-record\",\"version\":1", S::of().recordUnreadable()},
      {"\x89PNG\r\n", S::of().recordUnreadable()},
      {QByteArray::fromStdString(changed.encode()), S::of().recordNotReplaying()},
  };
  for (const Case& c : cases) {
    const QString path = folder.filePath("bad.tolvan");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.text);
    file.close();
    if (!navigator) {
      openFromMenu(path);
    } else {
      auto* menu = static_cast<MainMenuPage*>(navigator->root());
      passGuardDelay();
      tap(buttonLabelled(menu, S::of().recordOpen()));
    }
    ASSERT_TRUE(waitFor([&] { return dialogSays(&window, c.message); })) << c.message.toStdString();
    EXPECT_EQ(window.findChild<RecordView*>(), nullptr);
    DialogRoute::openOver(&window)->close(std::nullopt);
    ASSERT_TRUE(runPosted());
  }
}

}  // namespace
}  // namespace tolvan::testing
