// tolvan-table: the card table in a window of its own, for playing and
// looking at it before the application shell is around it.
//   tolvan-table [--size WxH] [--lang en|ru] [--seed S]     play a match
//   tolvan-table --shots DIR [--size WxH] [--lang en|ru]    save PNGs of the
//       start of a round, the widow panel, a trick, the round result and game over
// Settings live in the usual preferences store; --shots uses a private one.
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../../app/tests/game_driver.h"
#include "core/card_art.h"
#include "core/game_settings.h"
#include "core/texts.h"

using namespace tolvan;
using namespace tolvan::testing;

namespace {

int shots(const QString& dir, QSize size, const QString& lang) {
  QDir().mkpath(dir);
  GameSettings& s = GameSettings::instance();
  s.setAnimationSpeed(AnimationSpeed::instant);
  s.setTapToClear(false);
  s.setTutorialMode(false);
  s.setSoundOn(false);
  s.setAiDifficulty(AiDifficulty::easy);
  GameRules rules;
  rules.tolvanMarks = 4;
  s.setRules(rules);
  const QString prefix = QString("%1/%2x%3-%4-").arg(dir).arg(size.width()).arg(size.height()).arg(lang);
  MainGamePage page(freshMatch(seedWithWidowForPerson(7), rules));
  page.resize(size);
  page.show();
  auto save = [&](const char* name) {
    QCoreApplication::processEvents();
    page.grab().save(prefix + name + ".png");
  };
  waitFor([&] { return page.game() && page.game()->loaded() && !page.game()->table()->cards().empty(); });
  save("1-start");
  bool widow = false, trick = false, result = false;
  for (Question q = nextQuestion(page); q != Question::gameOver; q = nextQuestion(page)) {
    if (q == Question::none) return 1;
    if (q == Question::widow && !widow) save("2-widow"), widow = true;
    if (q == Question::play && !trick) {
      int onTrick = 0;
      for (auto* c : page.game()->table()->cards()) onTrick += c->seat == place::kTrick;
      if (onTrick >= 1) save("3-trick"), trick = true;
    }
    if (q == Question::roundResult && !result) save("4-round-result"), result = true;
    answer(page, q);
  }
  save("5-game-over");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"shots", "Save screenshots into a folder.", "dir"},
                     {"size", "Window size.", "WxH", "1280x720"},
                     {"lang", "Language: en or ru.", "lang", "en"},
                     {"seed", "Match seed.", "seed"}});
  parser.process(app);
  QTemporaryDir privateStore;
  if (parser.isSet("shots")) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, privateStore.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateStore.path()));
  }
  GameSettings::instance().load();
  const QString lang = parser.value("lang");
  GameSettings::instance().setLanguage(lang == "ru" ? AppLanguage::russian : AppLanguage::english);
  S::load(GameSettings::instance().effectiveLocale());
  CardArt::warm();
  const QStringList wh = parser.value("size").split('x');
  const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
  if (parser.isSet("shots")) return shots(parser.value("shots"), size, lang);

  std::optional<SavedGame> save = SavedGame::load();
  if (parser.isSet("seed")) save = freshMatch(parser.value("seed").toLongLong(), GameSettings::instance().rules());
  MainGamePage page(save);
  page.setWindowTitle("Tolvan");
  page.toMenu = [&] { app.quit(); };
  page.resize(size);
  page.show();
  return app.exec();
}
