// tolvan-table: the card table in a window of its own, for playing and
// looking at it before the application shell is around it.
//   tolvan-table [--size WxH] [--lang en|ru] [--seed S]     play a match
//   tolvan-table --shots DIR [--size WxH] [--lang en|ru]    save PNGs of the
//       start of a round, the widow panel, a trick, the round result and game over
//   tolvan-table --measure [--size WxH]    print frame time, memory and resume time
// Settings live in the usual preferences store; --shots uses a private one.
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "game_driver.h"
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

long rssKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// Figures: the time to draw the table (software rendering) while a trick's
// cards fly, the memory after ten rounds, and how long resuming a save taken
// late in a round takes (every pause at zero).
int measure(QSize size) {
  GameSettings& s = GameSettings::instance();
  s.setAnimationSpeed(AnimationSpeed::normal);
  s.setTapToClear(false);
  s.setTutorialMode(false);
  s.setSoundOn(false);
  s.setAiDifficulty(AiDifficulty::easy);
  GameRules rules;
  rules.tolvanMarks = 999;  // the match outlasts the ten rounds
  s.setRules(rules);
  auto page = std::make_unique<MainGamePage>(freshMatch(seedWithWidowForPerson(11), rules));
  page->resize(size);
  page->show();
  // Frame time: draw the whole screen whenever a card is in flight.
  QElapsedTimer clock;
  double frameMs = 0;
  int frames = 0, rounds = 0, plays = 0;
  std::optional<SavedGame> late;
  for (Question q = nextQuestion(*page); rounds < 10; q = nextQuestion(*page)) {
    if (q == Question::none) return 1;
    if (q == Question::play && rounds == 1 && ++plays == 7) late = SavedGame::load();
    if (q == Question::roundResult) ++rounds;
    answer(*page, q);
    if (q == Question::play && frames < 200) {
      for (int i = 0; i < 20; ++i) {
        clock.start();
        page->grab();
        frameMs += clock.nsecsElapsed() / 1e6;
        ++frames;
        QCoreApplication::processEvents();
      }
    }
    if (rounds == 1) s.setAnimationSpeed(AnimationSpeed::instant);
  }
  std::printf("frame (whole screen %dx%d, software): %.2f ms mean over %d frames during flights\n", size.width(),
              size.height(), frameMs / frames, frames);
  std::printf("resident memory after 10 rounds: %ld MB\n", rssKb() / 1024);
  page.reset();
  if (!late) return 1;
  clock.start();
  auto resumed = std::make_unique<MainGamePage>(late);
  resumed->resize(size);
  resumed->show();
  if (nextQuestion(*resumed) != Question::play) return 1;
  std::printf("resume of a save with %zu decisions to its question: %.1f ms\n", late->match.decisions.size(),
              clock.nsecsElapsed() / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"shots", "Save screenshots into a folder.", "dir"},
                     {"size", "Window size.", "WxH", "1280x720"},
                     {"lang", "Language: en or ru.", "lang", "en"},
                     {"seed", "Match seed.", "seed"},
                     {"measure", "Print the table's figures."}});
  parser.process(app);
  QTemporaryDir privateStore;
  if (parser.isSet("shots") || parser.isSet("measure")) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, privateStore.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(privateStore.path()));
  }
  GameSettings::instance().load();
  const QString lang = parser.value("lang");
  GameSettings::instance().setLanguage(lang == "ru" ? AppLanguage::russian : AppLanguage::english);
  S::load(GameSettings::instance().effectiveLocale());
  CardArt::warm(GameSettings::instance().effectiveLocale().name().left(2));
  const QStringList wh = parser.value("size").split('x');
  const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
  if (parser.isSet("shots")) return shots(parser.value("shots"), size, lang);
  if (parser.isSet("measure")) return measure(size);

  std::optional<SavedGame> save = SavedGame::load();
  if (parser.isSet("seed")) save = freshMatch(parser.value("seed").toLongLong(), GameSettings::instance().rules());
  MainGamePage page(save);
  page.setWindowTitle("Tolvan");
  page.toMenu = [&] { app.quit(); };
  page.setMinimumSize(720, 560);  // as the application's window
  page.resize(size);
  page.show();
  return app.exec();
}
