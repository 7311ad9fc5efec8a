// render_extras: draws the score sheet, the game-over panel with its link, the
// round review, the practice round, a match record and its round's look back,
// the root and in-game menus over a stored match, the deal-number question,
// the hint and the statistics screen with its kept records offscreen in
// English and Russian, into PNG files for a look by eye.
// Usage: render_extras <output folder>
#include <set>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app.h"
#include "async/launch.h"
#include "game_driver.h"
#include "core/storage.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "screens/hint_control.h"
#include "screens/main_menu.h"
#include "screens/record_view.h"
#include "screens/round_review.h"
#include "screens/statistics_page.h"

using namespace tolvan;
using namespace tolvan::testing;

namespace {

void save(QWidget* w, const QString& path, int settleMs = 400) {
  QTest::qWait(settleMs);
  w->grab().save(path);
}

// Plays a fixed match to its end and draws its last panel and its sheet.
void renderMatch(const QDir& out, const QString& tag, QSize size) {
  GameRules rules;
  rules.tolvanMarks = 8;
  MainGamePage page(freshMatch(seedWithWidowForPerson(4242), rules));
  page.resize(size);
  page.show();
  for (Question q = nextQuestion(page); q != Question::gameOver && q != Question::none; q = nextQuestion(page)) {
    answer(page, q);
  }
  save(&page, out.filePath("gameover_" + tag + ".png"));
  page.showSheet();
  save(&page, out.filePath("sheet_" + tag + ".png"));

  // The match's record as "Open record…" shows it: its rounds, then one round's look back.
  QTemporaryDir folder;
  const QString path = folder.filePath("match.tolvan");
  if (!page.saveRecord(path)) return;
  const MatchRecord record = MatchRecord::load(path.toStdString());
  RecordView view(record, replayRecord(record).rounds);
  view.resize(size);
  view.show();
  save(&view, out.filePath("record_" + tag + ".png"));
  view.showReview(0);
  if (!view.review()) return;
  waitFor([&] { return view.review()->verdictsDone() == view.review()->verdictCount(); }, 60000);
  save(&view, out.filePath("record_review_" + tag + ".png"));
}

// The hint's marks at the widow question, the put-back and a card to play.
void renderHint(const QDir& out, const QString& tag, QSize size) {
  MainGamePage page(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
  page.resize(size);
  page.show();
  std::set<Question> shot;
  for (int i = 0; i < 80 && shot.size() < 3; ++i) {
    const Question q = nextQuestion(page);
    if (q == Question::none) return;
    const bool freshPutBack = q != Question::discard || page.game()->discardPicks().empty();
    if ((q == Question::widow || q == Question::discard || (q == Question::play && i > 6)) && !shot.count(q) &&
        freshPutBack) {
      press(page, "hintButton");
      waitFor([&] { return page.hint()->shown().has_value(); }, 30000);
      const QString name = q == Question::widow ? "widow" : q == Question::discard ? "putback" : "play";
      save(&page, out.filePath("hint_" + name + "_" + tag + ".png"));
      shot.insert(q);
    }
    answer(page, q);
  }
}

// The round's result with its Review button, the review itself at the deal
// and at a trick (the keyboard's ring on its slider), and the practice round.
void renderReview(const QDir& out, const QString& tag, QSize size) {
  MainGamePage page(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
  page.resize(size);
  page.show();
  for (Question q = nextQuestion(page); q != Question::roundResult && q != Question::none; q = nextQuestion(page)) {
    answer(page, q);
  }
  save(&page, out.filePath("review_result_" + tag + ".png"));
  press(page, "roundResultReview");
  if (!page.review()) return;
  save(&page, out.filePath("review_working_" + tag + ".png"), 50);
  waitFor([&] { return page.review()->verdictsDone() == page.review()->verdictCount(); }, 60000);
  save(&page, out.filePath("review_deal_" + tag + ".png"));
  page.review()->setStep(3);
  page.activateWindow();
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : page.review();
  QTest::keyClick(focus, Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Tab);
  save(&page, out.filePath("review_trick_" + tag + ".png"));
  // The same deal again, as practice over the waiting match.
  press(page, "reviewPlayAgain");
  waitFor([&] { return page.practicing(); });
  nextQuestion(page);
  save(&page, out.filePath("practice_" + tag + ".png"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  QApplication app(argc, argv);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
  applyAppTheme(app);
  const QDir out(argc > 1 ? argv[1] : "shots");
  QDir().mkpath(out.path());
  GameSettings::instance().load();
  for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
    GameSettings::instance().setLanguage(language);
    S::load(GameSettings::instance().effectiveLocale());
    const QString lang = language == AppLanguage::english ? "en" : "ru";
    playAtFullSpeed();
    GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
    renderMatch(out, "1280x720_" + lang, QSize(1280, 720));
    renderMatch(out, "800x500_" + lang, QSize(800, 500));
    renderReview(out, "1280x720_" + lang, QSize(1280, 720));
    renderReview(out, "800x500_" + lang, QSize(800, 500));
    renderHint(out, "1280x720_" + lang, QSize(1280, 720));
    renderHint(out, "800x500_" + lang, QSize(800, 500));
    renderHint(out, "480x640_" + lang, QSize(480, 640));
    for (const QSize size : {QSize(1280, 720), QSize(800, 500)}) {
      const QString tag = QString("%1x%2_%3").arg(size.width()).arg(size.height()).arg(lang);
      auto* window = new TolvanApp(false);
      window->resize(size);
      window->show();
      save(window, out.filePath("menu_stats_" + tag + ".png"));
      // The in-game menu over a local match, with "Save record…".
      auto* inGame = new MainMenuPage(RunningGame::singlePlayer);
      inGame->setSaveRecordAction([](QWidget*) -> Task<void> { co_return; });
      launch(uiExecutor(), window->navigator()->push(inGame));
      save(window, out.filePath("menu_ingame_" + tag + ".png"));
      window->navigator()->pop(inGame);
      QTest::qWait(400);
      // "New game by number…" with a refused number and its reason.
      for (auto* b : window->findChildren<AccentButton*>()) {
        if (b->label() == S::of().newGameByNumber()) {
          uiExecutor().advanceClock(600);
          QTest::mouseClick(b, Qt::LeftButton);
        }
      }
      QTest::qWait(300);
      // Over a stored match the menu asks first; yes leads to the number.
      if (DialogRoute* confirm = DialogRoute::openOver(window); confirm && !confirm->findChild<QLineEdit*>()) {
        if (auto* yes = confirm->findChild<PillButton*>()) {
          uiExecutor().advanceClock(600);
          QTest::mouseClick(yes, Qt::LeftButton);
          QTest::qWait(300);
        }
      }
      if (DialogRoute* dialog = DialogRoute::openOver(window)) {
        if (auto* field = dialog->findChild<QLineEdit*>("dealNumberField")) {
          field->setText("12a");
          QTest::keyClick(field, Qt::Key_Return);
        }
        save(window, out.filePath("deal_number_" + tag + ".png"));
        dialog->close(std::nullopt);
      }
      auto* stats = new StatisticsPage;
      launch(uiExecutor(), window->navigator()->push(stats));
      save(window, out.filePath("stats_" + tag + ".png"), 700);
      // Scrolled to the end: the best and worst match's records.
      if (auto* scroll = stats->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      }
      save(window, out.filePath("stats_records_" + tag + ".png"));
      if (auto* row = stats->findChild<QWidget*>("StatsSaveBest")) {
        window->activateWindow();
        row->setFocus(Qt::TabFocusReason);
        save(window, out.filePath("stats_records_focus_" + tag + ".png"));
      }
      // The keyboard's ring on the first control Tab reaches.
      window->activateWindow();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
      save(window, out.filePath("stats_focus_" + tag + ".png"));
      launch(uiExecutor(), stats->confirmReset());
      save(window, out.filePath("stats_reset_" + tag + ".png"));
      DialogRoute::openOver(window)->close(std::nullopt);
      delete window;
      if (size == QSize(800, 500)) {
        // Statistics from before records were kept: the reason in the row's place.
        QSettings store(Storage::fileName(), QSettings::IniFormat);
        QStringList kept;
        for (const QString& key : store.allKeys()) {
          if (key.endsWith("_record")) kept.append(key);
        }
        for (const QString& key : kept) Storage::remove(key);
        for (const QSize shot : {QSize(1280, 720), QSize(800, 500)}) {
          const QString shotTag = QString("%1x%2_%3").arg(shot.width()).arg(shot.height()).arg(lang);
          StatisticsPage page;
          page.resize(shot);
          page.show();
          if (auto* scroll = page.findChild<QScrollArea*>()) {
            QTest::qWait(300);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
          }
          save(&page, out.filePath("stats_norecord_" + shotTag + ".png"));
        }
      }
    }
  }
  return 0;
}
