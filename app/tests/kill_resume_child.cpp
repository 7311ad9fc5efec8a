// Not a test by itself: the game screen as a process that kill_resume_test
// kills at random moments. It keeps its settings and stored game in the
// folder it is given, resumes the stored game if there is one (else starts the
// given seed), and plays at instant speed: at every question it prints the
// question and the person's hand on one line, then waits for "go" on its input
// before answering. "END" follows the end of the match. With a third argument
// "practice" it plays the first round's cards again as practice at the first
// round's result, printing "PRACTICE" and then the practice's questions as
// "P …" lines.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include <QApplication>
#include <QSettings>

#include "game_driver.h"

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
  settings.setAiDifficulty(AiDifficulty::easy);

  GameRules rules;
  rules.tolvanMarks = 4;  // short matches, so the kills span whole ones
  const auto stored = SavedGame::load();
  MainGamePage page(stored ? stored : freshMatch(std::stoll(argv[2]), rules));
  page.resize(1280, 720);
  page.show();
  bool practice = argc > 3 && std::string(argv[3]) == "practice";
  for (;;) {
    // As long as the test waits for a line: a resume on a loaded machine is
    // slow, not stalled.
    const Question q = nextQuestion(page, 30'000);
    if (q == Question::none) return 3;  // stalled
    if (q == Question::gameOver) {
      std::printf("END\n");
      std::fflush(stdout);
      return 0;
    }
    std::string line = page.practicing() ? "P" : "Q";
    line += ' ';
    line += std::to_string(static_cast<int>(q));
    // Cards picked for the put-back are part of the hand until it is answered.
    std::vector<Card> hand = userHand(*page.game());
    for (Card c : page.game()->discardPicks()) hand.push_back(c);
    std::sort(hand.begin(), hand.end(), [](Card a, Card b) { return a.number() < b.number(); });
    for (Card c : hand) {
      line += ' ';
      line += std::to_string(c.number());
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go)) return 0;
    if (practice && q == Question::roundResult && page.reviewable(0)) {
      practice = false;
      page.playAgain(0);
      std::printf("PRACTICE\n");
      std::fflush(stdout);
      continue;
    }
    answer(page, q);
  }
}
