// The move sound: the sound setting at start-up, silence during a replay, and
// a missing file that costs one log line per attempt and nothing else.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app_test_support.h"
#include "core/game_audio.h"
#include "core/game_settings.h"

namespace tolvan::testing {
namespace {

// The settings object and GameAudio's static state outlive a test, so the fixture sets the sound
// folder before and after, and turns the sound off at the end.
class AudioTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    GameAudio::setSoundFolder("qrc:/assets/sounds/");
  }
  void TearDown() override {
    GameSettings::instance().setSoundOn(false);
    GameAudio::setSoundFolder("qrc:/assets/sounds/");
    // Runs last, so that a store file written by the lines above is removed too.
    StoreTest::TearDown();
  }
  static int failures(const LogCapture& log, const QString& prefix) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(),
                                          [&](const QString& l) { return l.startsWith(prefix); }));
  }
};

TEST_F(AudioTest, SoundOffAtStartPreparesNothingUntilItIsTurnedOn) {
  GameSettings::instance().setSoundOn(false);
  GameAudio::move(GameSettings::instance().pace());
  EXPECT_FALSE(GameAudio::preloaded());
  GameSettings::instance().setSoundOn(true);
  // Starts after the setting has changed, so the log holds what move brings about.
  LogCapture log;
  GameAudio::move(GameSettings::instance().pace());  // plays once without the pool and prepares it
  EXPECT_TRUE(GameAudio::preloaded());
  EXPECT_EQ(failures(log, "Failed"), 0);
  // Loading may go on after move returns; waiting here keeps it from running into the next test.
  EXPECT_TRUE(QTest::qWaitFor([] { return !GameAudio::loading(); }, 10000));
}

TEST_F(AudioTest, AReplayIsSilent) {
  GameSettings::instance().setSoundOn(true);
  LogCapture log;
  // The sound is on and the other tests pass the settings' pace, so the silence has to come from
  // the default TablePace.
  GameAudio::move(TablePace{});
  EXPECT_FALSE(GameAudio::preloaded()) << "not even the pool is touched";
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(AudioTest, AMissingFileLeavesOneLinePerAttempt) {
  QTemporaryDir empty;
  GameAudio::setSoundFolder(QUrl::fromLocalFile(empty.path() + "/").toString());
  GameSettings::instance().setSoundOn(true);
  LogCapture log;
  GameAudio::preload();
  EXPECT_FALSE(GameAudio::preloaded());
  EXPECT_EQ(failures(log, "Failed to preload audio: "), 1);
  // A failed attempt must not stop the next one from trying: the count is 1 after the first move
  // and 2 after the second.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    GameAudio::move(GameSettings::instance().pace());
    EXPECT_EQ(failures(log, "Failed to play move.wav: "), attempt);
  }
  EXPECT_FALSE(GameAudio::preloaded());
}

}  // namespace
}  // namespace tolvan::testing
