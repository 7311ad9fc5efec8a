// The game screen in its own process, killed with SIGKILL at fixed-seed random
// moments across whole matches and started again each time: the stored game
// always loads, and a process killed while it waited at a decision resumes at
// that decision with the same hand.
#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "core/match_statistics.h"
#include "game/saved_game.h"

namespace tolvan {
namespace {

class Child {
 public:
  Child(const QString& folder, std::int64_t seed, const QString& mode = {}) {
    QStringList args{folder, QString::number(seed)};
    if (!mode.isEmpty()) args << mode;
    _process.start(TOLVAN_KILL_RESUME_CHILD, args);
    _process.waitForStarted();
  }
  ~Child() {
    _process.kill();
    _process.waitForFinished();
  }
  // The next line it prints, or "" when it printed none in time.
  QString next() {
    while (!_process.canReadLine()) {
      if (!_process.waitForReadyRead(30'000)) return {};
    }
    return QString::fromUtf8(_process.readLine()).trimmed();
  }
  void go() {
    _process.write("go\n");
    _process.waitForBytesWritten();
  }
  void kill() {
    _process.kill();
    _process.waitForFinished();
  }

 private:
  QProcess _process;
};

TEST(KillAndResume, EveryKillLeavesALoadableGameThatResumesAtItsQuestion) {
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  std::mt19937 random(17);
  std::int64_t seed = 2026;
  int kills = 0, matches = 0, strictChecks = 0;
  QString expected;  // the question a process was killed at while it waited
  while (kills < 50) {
    Child child(folder.path(), seed);
    QString line = child.next();
    ASSERT_TRUE(line.startsWith("Q ")) << "after kill " << kills << ": '" << line.toStdString() << "'";
    if (!expected.isEmpty()) {
      EXPECT_EQ(line, expected) << "after kill " << kills;
      ++strictChecks;
    }
    // Answer a few questions, then kill it waiting at one or while it moves on.
    const int answers = static_cast<int>(random() % 4);
    bool ended = false;
    for (int i = 0; i < answers && !ended; ++i) {
      child.go();
      line = child.next();
      ASSERT_FALSE(line.isEmpty()) << "the game stalled";
      ended = line == "END";
    }
    if (ended) {
      EXPECT_FALSE(SavedGame::load().has_value()) << "a finished match leaves nothing to resume";
      ++matches;
      ++seed;
      expected.clear();
      continue;
    }
    const bool whileMoving = random() % 2 == 0;
    if (whileMoving) {
      child.go();
      QThread::usleep(random() % 3000);
    }
    child.kill();
    ++kills;
    // Decisions are save points; a notice or the round's result is not, and
    // resumes at the next decision.
    const bool decision = line.startsWith("Q 1") || line.startsWith("Q 2") || line.startsWith("Q 3");
    expected = whileMoving || !decision ? QString() : line;
    const auto stored = SavedGame::load();
    if (!stored && whileMoving && line.startsWith("Q 5")) {
      // The last round's result was answered before the kill: that ended the
      // match, which rightly leaves nothing to resume.
      ++matches;
      ++seed;
      continue;
    }
    ASSERT_TRUE(stored.has_value()) << "kill " << kills << " left no loadable game; last line: " << line.toStdString()
                                    << (whileMoving ? " (killed while moving)" : "");
  }
  EXPECT_GE(strictChecks, 15);
  EXPECT_GE(matches, 1);
  std::printf("%d kills, %d matches finished, %d resumes checked at their question\n", kills, matches, strictChecks);
}

// A practice round plays over the match without touching its store: killed
// during the practice, the game comes back to the match's own save point.
TEST(KillAndResume, AKillDuringPracticeResumesTheMatchWhereItWas) {
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  std::optional<SavedGame> before;
  QString lastMatchQuestion;
  {
    Child child(folder.path(), 2040, "practice");
    QString line = child.next();
    while (line.startsWith("Q ") && !line.startsWith("Q 5")) {
      lastMatchQuestion = line;
      child.go();
      line = child.next();
    }
    ASSERT_TRUE(line.startsWith("Q 5")) << line.toStdString();  // the first round's result
    before = SavedGame::load();
    ASSERT_TRUE(before.has_value());
    child.go();
    ASSERT_EQ(child.next(), "PRACTICE");
    // A few of the practice's questions, then the kill while it waits at one.
    for (int i = 0; i < 5; ++i) {
      line = child.next();
      ASSERT_TRUE(line.startsWith("P ")) << line.toStdString();
      child.go();
    }
    ASSERT_TRUE(child.next().startsWith("P "));
    child.kill();
  }
  EXPECT_EQ(SavedGame::load(), before);
  Child child(folder.path(), 2040);
  // The match resumes at its last question before the practice, in its first round.
  EXPECT_EQ(child.next(), lastMatchQuestion);
}

// A kill inside the settings' write lock, between creating the lock file and
// naming its owner, leaves it empty: the next start still reaches its question
// instead of waiting for Qt to call the lock stale.
TEST(KillAndResume, AnEmptyLockLeftByAKillDoesNotStallTheNextStart) {
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  QDir(folder.path()).mkpath("Tolvan");
  QFile lock(folder.path() + "/Tolvan/tolvan.ini.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.close();
  Child child(folder.path(), 2026);
  EXPECT_TRUE(child.next().startsWith("Q "));
}

// Killed while a round's result shows, and again after a resume: what was
// shown stays counted, the re-scored round replaces itself, and the match
// counts once when it ends in a third process.
TEST(KillAndResume, StatisticsSurviveKillsBetweenRoundsAndCountTheMatchOnce) {
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  const auto easy = [] { return MatchStatistics::load()[static_cast<std::size_t>(AiDifficulty::easy)]; };
  const auto rounds = [](const StrengthTotals& t) { return t.soloRounds + t.defenderRounds; };
  // Answers until the n-th round result shows; false when the match ended first.
  const auto untilResult = [](Child& child, int n) {
    for (int results = 0, i = 0; i < 500; ++i) {
      const QString line = child.next();
      if (line.isEmpty() || line == "END") return false;
      if (line.startsWith("Q 5") && ++results == n) return true;
      child.go();
    }
    return false;
  };
  {
    Child child(folder.path(), 2031);
    ASSERT_TRUE(untilResult(child, 1));
    child.kill();
  }
  StrengthTotals t = easy();
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(rounds(t), 1) << "the round on show was counted before the kill";
  {
    Child child(folder.path(), 2031);  // resumes the stored game in the same round
    ASSERT_TRUE(untilResult(child, 2));
    child.kill();
  }
  t = easy();
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(rounds(t), 2) << "the first round, scored again after the resume, counts once";
  const auto tracked = MatchStatistics::trackedMatch();
  ASSERT_TRUE(tracked.has_value());
  EXPECT_EQ(tracked->rounds.size(), 2u);
  {
    Child child(folder.path(), 2031);
    QString line;
    for (int i = 0; i < 2000 && line != "END"; ++i) {
      line = child.next();
      ASSERT_FALSE(line.isEmpty()) << "the game stalled";
      if (line != "END") child.go();
    }
    ASSERT_EQ(line, "END");
  }
  t = easy();
  EXPECT_EQ(t.played, 1);
  EXPECT_EQ(t.finished, 1);
  EXPECT_EQ(t.abandoned, 0);
  EXPECT_EQ(t.won + t.tolvan, 1);
  EXPECT_EQ(rounds(t), static_cast<int>(MatchStatistics::trackedMatch()->rounds.size()));
  EXPECT_GE(rounds(t), 2);
}

}  // namespace
}  // namespace tolvan
