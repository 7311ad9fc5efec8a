// Not a test by itself: an online player as a process of its own, which
// online_return_test kills with SIGKILL mid-match. It keeps its settings in
// the folder it is given, opens a table on the server it is given, deals
// against two computers, answers two plays and prints "SEATED <code>"; then
// it waits, the seat's next question open, to be killed.
#include <cstdio>

#include <QApplication>
#include <QSettings>

#include "game_driver.h"
#include "screens/multiplayer_page.h"

using namespace tolvan;
using namespace tolvan::testing;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[1]));
  GameSettings& settings = GameSettings::instance();
  settings.load();
  playAtFullSpeed();
  settings.setLanguage(AppLanguage::english);
  settings.serverUrl = QString::fromLocal8Bit(argv[2]);
  GameRules rules;
  rules.tolvanMarks = 3;
  settings.setRules(rules);

  MultiplayerPage page;
  page.resize(1280, 720);
  page.show();
  page.createRoom();
  if (!waitFor([&] { return page.inRoom(); })) return 3;
  page.deal();
  int plays = 0;
  while (plays < 2) {
    const Question q = nextQuestion(page);
    if (q == Question::none || q == Question::gameOver) return 4;
    answer(page, q);
    plays += q == Question::play;
  }
  if (!waitFor([&] { return currentQuestion(page) != Question::none; }, 20000)) return 5;
  std::printf("SEATED %s\n", page.code().toUtf8().constData());
  std::fflush(stdout);
  return app.exec();
}
