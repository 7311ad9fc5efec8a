// render_screens: draws every screen offscreen at the sizes and languages we
// check by eye, into PNG files.  Usage: render_screens <output folder>
#include <array>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app.h"
#include "async/launch.h"
#include "core/game_settings.h"
#include "core/qt_executor.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/about.h"
#include "kit/dialogs.h"
#include "kit/navigator.h"
#include "game_driver.h"
#include "screens/hint_control.h"
#include "screens/options.h"
#include "screens/rules.h"
#include "screens/rules_markdown.h"

using namespace tolvan;

namespace {

void settle(int ms = 700) { QTest::qWait(ms); }

void save(QWidget* w, const QString& path) {
  settle();
  w->grab().save(path);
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
  {
    // The boot splash while it holds, and halfway through its fade.
    auto* window = new TolvanApp(true);
    window->resize(1280, 720);
    window->show();
    QTest::qWait(300);
    window->grab().save(out.filePath("splash_hold.png"));
    QTest::qWait(1250);
    window->grab().save(out.filePath("splash_fading.png"));
    delete window;
  }
  for (const QSize size : {QSize(1280, 720), QSize(800, 500)}) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
      GameSettings::instance().setLanguage(language);
      const QString tag = QString("%1x%2_%3").arg(size.width()).arg(size.height()).arg(
          language == AppLanguage::english ? "en" : "ru");
      auto* window = new TolvanApp(false);
      window->resize(size);
      window->show();
      save(window, out.filePath("menu_" + tag + ".png"));
      // The keyboard's ring on the first control Tab reaches.
      window->activateWindow();
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
      save(window, out.filePath("menu_focus_" + tag + ".png"));
      // The questions as the game asks them: quitting with a match kept,
      // resetting everything, and a change that ends the match.
      const TableStrings& t = TableStrings::of();
      const S s = S::of();
      const std::array<std::array<QString, 4>, 4> questions = {{
          {"confirm_", s.quitTitle(), s.quitMessage(), s.quitConfirm()},
          {"confirm_reset_", tr8(t.resetAllTitle), tr8(t.resetAllBody), tr8(t.resetConfirm)},
          {"confirm_end_", tr8(t.endGameTitle), tr8(t.endGameBody), tr8(t.endGameConfirm)},
          {"confirm_difficulty_", tr8(t.endGameTitle), tr8(t.endGameBodyDifficulty), tr8(t.endGameConfirm)},
      }};
      for (const auto& [file, title, body, confirm] : questions) {
        launch(uiExecutor(), showAppConfirm(window, title, body, confirm));
        save(window, out.filePath(file + tag + ".png"));
        DialogRoute::openOver(window)->close(std::nullopt);
        settle(100);
      }
      if (language == AppLanguage::russian) {
        launch(uiExecutor(), showAbout(window));
        save(window, out.filePath("about_" + tag + ".png"));
        DialogRoute::openOver(window)->close(std::nullopt);
      }
      launch(uiExecutor(), window->navigator()->pushNamed("/options"));
      save(window, out.filePath("options_" + tag + ".png"));
      if (auto* options = qobject_cast<OptionsPage*>(window->navigator()->top())) {
        options->findChild<QScrollArea*>()->verticalScrollBar()->setValue(100000);
        save(window, out.filePath("options_end_" + tag + ".png"));
      }
      window->navigator()->popUntilRoot();
      launch(uiExecutor(), window->navigator()->pushNamed("/rules"));
      settle(300);
      if (auto* rules = qobject_cast<RulesPage*>(window->navigator()->top())) rules->toggle(2);
      save(window, out.filePath("rules_" + tag + ".png"));
      // The last section, the keys, opened and scrolled to.
      if (auto* rules = qobject_cast<RulesPage*>(window->navigator()->top())) {
        QFile file(RulesPage::assetFor(language == AppLanguage::english ? "en" : "ru"));
        if (file.open(QIODevice::ReadOnly)) {
          const auto sections = rules_md::parse(QString::fromUtf8(file.readAll()));
          rules->toggle(2);
          rules->toggle(static_cast<int>(sections.size()) - 1);
          settle(400);
          rules->findChild<QScrollArea*>()->verticalScrollBar()->setValue(100000);
          save(window, out.filePath("rules_keys_" + tag + ".png"));
          // The soloist and the widow: what a refused widow does.
          rules->toggle(static_cast<int>(sections.size()) - 1);
          rules->toggle(4);
          settle(400);
          rules->findChild<QScrollArea*>()->verticalScrollBar()->setValue(0);
          save(window, out.filePath("rules_widow_" + tag + ".png"));
        }
      }
      delete window;
    }
  }
  // Keyboard play at the table: the focus ring on the hand, the reason for a
  // refused card, and the last trick with its winner.
  for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
    using namespace tolvan::testing;
    GameSettings::instance().setLanguage(language);
    S::load(GameSettings::instance().effectiveLocale());
    playAtFullSpeed();
    GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
    const QString tag = language == AppLanguage::english ? "en" : "ru";
    MainGamePage page(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
    page.resize(1280, 720);
    page.show();
    page.activateWindow();
    for (Question q = nextQuestion(page); q != Question::none; q = nextQuestion(page)) {
      Tolvan& game = *page.game();
      if (q == Question::play && game.canShowLastTrick() && legalCards(game).size() < userHand(game).size()) break;
      answer(page, q);
    }
    Tolvan& game = *page.game();
    page.view()->setFocus();
    QTest::keyClick(page.view(), Qt::Key_Right);
    save(&page, out.filePath("table_focus_" + tag + ".png"));
    // The ring on the right end of the hand, next to the round's score board.
    for (int i = 0; i < 8; ++i) QTest::keyClick(page.view(), Qt::Key_Right);
    save(&page, out.filePath("table_focus_right_" + tag + ".png"));
    for (Card c : userHand(game)) {
      if (!game.table()->isLegal(c)) {
        tapCard(page, c);
        break;
      }
    }
    save(&page, out.filePath("table_reason_" + tag + ".png"));
    QTest::keyClick(page.view(), Qt::Key_L);
    save(&page, out.filePath("table_last_trick_" + tag + ".png"));
  }
  // The widow's banners and the put-back at both sizes, the hint's rings, and
  // a change of language in the middle of a round.
  for (const QSize size : {QSize(1280, 720), QSize(800, 560)}) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
      using namespace tolvan::testing;
      // The shell's part of a language change: the texts the screens read.
      const auto speak = [](AppLanguage spoken) {
        S::load(spoken == AppLanguage::russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(QLocale::English));
        GameSettings::instance().setLanguage(spoken);
        QTest::qWait(1);
      };
      speak(language);
      playAtFullSpeed();
      GameSettings::instance().setAnimationSpeed(AnimationSpeed::fast);
      GameSettings::instance().setAiDifficulty(AiDifficulty::easy);
      const QString tag = QString("%1x%2_%3").arg(size.width()).arg(size.height()).arg(
          language == AppLanguage::english ? "en" : "ru");
      MainGamePage page(freshMatch(seedWithWidowForPerson(2026), GameRules{}));
      page.resize(size);
      page.show();
      page.activateWindow();
      if (nextQuestion(page) != Question::widow) continue;
      save(&page, out.filePath("table_widow_" + tag + ".png"));
      speak(language == AppLanguage::english ? AppLanguage::russian : AppLanguage::english);
      save(&page, out.filePath("table_widow_switched_" + tag + ".png"));
      speak(language);
      answer(page, Question::widow);
      QTest::qWait(150);
      save(&page, out.filePath("table_widow_taken_" + tag + ".png"));
      if (nextQuestion(page) != Question::discard) continue;
      if (size.width() == 1280 && language == AppLanguage::english) {
        page.hint()->suggest();
        waitFor([&] { return page.hint()->shown().has_value(); }, 60000);
        save(&page, out.filePath("table_hint_putback_" + tag + ".png"));
      }
      answer(page, Question::discard);
      save(&page, out.filePath("table_putback_" + tag + ".png"));
    }
  }
  return 0;
}
