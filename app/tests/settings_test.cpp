/*
 * Checks that GameSettings, the preferences file behind Storage and the values handed to the table
 * agree with one another. Stored text is planted through Storage, or a setter is called, and the
 * outcome is read back through the getters, through storedValue and storedKeys, or from a second
 * GameSettings that loads the same file. Loading is a separate step after construction, so planted
 * values must be in place before load() runs. Crash report consent is shared state outside the
 * settings object and is checked through CrashReporter. The last test leaves the settings aside
 * and works on the lock file beside the store.
 */
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>

#include "app_test_support.h"
#include "core/crash_reporter.h"
#include "core/game_settings.h"
#include "core/storage.h"

namespace tolvan {
namespace {

using testing::LogCapture;

class SettingsTest : public testing::StoreTest {};

TEST_F(SettingsTest, EmptyStoreLoadsDefaultsAndWritesOnlyTheMarker) {
  GameSettings s;
  s.load();
  EXPECT_EQ(s.animationSpeed(), AnimationSpeed::normal);
  EXPECT_EQ(s.tableFelt(), TableFelt::moss);
  EXPECT_EQ(s.language(), AppLanguage::system);
  EXPECT_EQ(s.handOrder(), HandOrder::ascending);
  EXPECT_TRUE(s.soundOn());
  EXPECT_TRUE(s.hapticsOn());
  EXPECT_FALSE(s.highlightPlayable());
  EXPECT_TRUE(s.confirmQuit());
  EXPECT_TRUE(s.tutorialMode());
  EXPECT_TRUE(s.undoEnabled());
  EXPECT_TRUE(s.tapToClear());
  EXPECT_TRUE(s.trickSeats());
  EXPECT_TRUE(s.dragToTable());
  EXPECT_TRUE(s.crashReportsOn());
  EXPECT_EQ(s.rules(), GameRules{});
  EXPECT_EQ(s.aiDifficulty(), AiDifficulty::normal);
  // The list is compared whole, so a load that also wrote its defaults to the file would fail
  // here.
  EXPECT_EQ(storedKeys(), QStringList{"set_animation_speed_v2"});
  EXPECT_EQ(storedValue("set_animation_speed_v2"), "true");
}

// A load without the marker moves the stored speed one tier faster, writes the result back and
// sets the marker. Without the marker a second load would shift again: "slow" would become
// "normal", then "fast". "fast" and "instant" keep their tier, and with the marker already set
// "slow" stays "slow".
TEST_F(SettingsTest, SpeedTiersMigrateOnce) {
  struct Case {
    const char* stored;
    bool marker;
    AnimationSpeed loaded;
    const char* afterwards;
  };
  const Case cases[] = {
      {"slow", false, AnimationSpeed::normal, "normal"},
      {"normal", false, AnimationSpeed::fast, "fast"},
      {"fast", false, AnimationSpeed::fast, "fast"},
      {"instant", false, AnimationSpeed::instant, "instant"},
      {"Fast", false, AnimationSpeed::fast, "fast"},  // wrong case: normal, then one tier faster
      {"slow", true, AnimationSpeed::slow, "slow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case needs a fresh file: the marker written by the load before would otherwise still be
    // there and suppress the migration.
    QFile::remove(Storage::fileName());
    Storage::putString(keys::kAnimationSpeed, c.stored);
    if (c.marker) Storage::putBool(keys::kAnimationSpeedV2, true);
    GameSettings s;
    s.load();
    EXPECT_EQ(s.animationSpeed(), c.loaded);
    EXPECT_EQ(storedValue(keys::kAnimationSpeed), c.afterwards);
    EXPECT_EQ(storedValue(keys::kAnimationSpeedV2), "true");
  }
}

TEST_F(SettingsTest, StoredValuesLoadAndUnknownNamesGiveDefaults) {
  Storage::putString(keys::kTableFelt, "blue");
  Storage::putString(keys::kLanguage, "klingon");
  Storage::putString(keys::kAiDifficulty, "master");
  Storage::putBool(keys::kSoundOn, false);
  Storage::putBool(keys::kCrashReports, false);
  Storage::putBool(keys::kDragToTable, false);
  GameSettings s;
  s.load();
  EXPECT_FALSE(s.dragToTable());
  EXPECT_EQ(s.tableFelt(), TableFelt::blue);
  EXPECT_EQ(s.language(), AppLanguage::system);
  EXPECT_EQ(s.aiDifficulty(), AiDifficulty::master);
  EXPECT_FALSE(s.soundOn());
  EXPECT_FALSE(s.crashReportsOn());
  // Loading also passes the stored choice on to the crash reporter; no setter is called here.
  EXPECT_FALSE(CrashReporter::consent());
}

// Rules that can't be used give the defaults, whether the text fails to parse, holds refused
// numbers or has a wrong type. The array "[1,2,3]" gives the defaults too, but without a log line.
// The deeply nested case must end the same way instead of exhausting the stack.
TEST_F(SettingsTest, CorruptedRulesGiveDefaultsWithOneDebugLine) {
  struct Case {
    std::string text;
    int debugLines;
  };
  const Case cases[] = {
      {"not json at all", 1},
      {R"({"cardsPerHand":8,"widowSize":3})", 1},
      {R"({"cardsPerHand":6,"widowSize":6})", 1},
      {R"({"mustBeat":)" + std::string(100000, '[') + std::string(100000, ']') + "}", 1},
      {R"({"mustBeat":"yes"})", 1},
      {"[1,2,3]", 0},
  };
  for (const Case& c : cases) {
    // The nested case is over 200,000 characters long, so the trace shows only the first 60.
    SCOPED_TRACE(c.text.substr(0, 60));
    QFile::remove(Storage::fileName());
    Storage::putString(keys::kRules, QString::fromStdString(c.text));
    LogCapture log;
    GameSettings s;
    s.load();
    EXPECT_EQ(s.rules(), GameRules{});
    // This has to be an ASSERT, since the check below indexes the first line and an empty log must
    // stop the test before that.
    ASSERT_EQ(log.lines().size(), c.debugLines);
    if (c.debugLines) {
      EXPECT_TRUE(log.lines()[0].startsWith("Discarding corrupted rules: "));
    }
    EXPECT_EQ(storedValue(keys::kRules), QString::fromStdString(c.text));  // left as it was
  }
}

TEST_F(SettingsTest, StoredRulesRoundTrip) {
  GameSettings a;
  // Both flags are given, one true and one false, so a mix-up between them on the way through the
  // store would show.
  a.setRules(GameRules{}.copyWith(true, false));
  GameSettings b;
  b.load();
  EXPECT_TRUE(b.rules().mustBeat);
  EXPECT_FALSE(b.rules().mustTrumpWhenVoid);
}

TEST_F(SettingsTest, SettersWriteAndNotifyOnlyOnChange) {
  GameSettings s;
  QSignalSpy spy(&s, &GameSettings::changed);
  s.setSoundOn(true);  // already true
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(storedKeys().contains(keys::kSoundOn));
  s.setSoundOn(false);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(storedValue(keys::kSoundOn), "false");
  s.setTableFelt(TableFelt::charcoal);
  EXPECT_EQ(storedValue(keys::kTableFelt), "charcoal");
  s.setRules(s.rules());  // equal rules still write and notify
  // Three signals: sound off, the new felt and the rules. The first call, which changed nothing,
  // added none.
  EXPECT_EQ(spy.count(), 3);
  EXPECT_TRUE(storedKeys().contains(keys::kRules));
}

TEST_F(SettingsTest, CrashReportConsentFollowsTheSettingAtOnce) {
  GameSettings s;
  // Off comes first because reports are on by default, and setting an unchanged value may do
  // nothing; this way both calls are real changes.
  s.setCrashReportsOn(false);
  EXPECT_FALSE(CrashReporter::consent());
  s.setCrashReportsOn(true);
  EXPECT_TRUE(CrashReporter::consent());
}

TEST_F(SettingsTest, ResetToDefaultsLeavesUndoAlone) {
  GameSettings s;
  // Undo is moved off its default of true, so finding it still false after the reset shows that it
  // was skipped.
  s.setUndoEnabled(false);
  s.setTableFelt(TableFelt::blue);
  s.setAiDifficulty(AiDifficulty::hard);
  s.setRules(GameRules{}.copyWith(true));
  s.setConfirmQuit(false);
  s.resetToDefaults();
  EXPECT_FALSE(s.undoEnabled());
  EXPECT_EQ(s.tableFelt(), TableFelt::moss);
  EXPECT_EQ(s.aiDifficulty(), AiDifficulty::normal);
  EXPECT_EQ(s.rules(), GameRules{});
  EXPECT_TRUE(s.confirmQuit());
}

TEST_F(SettingsTest, LocaleResolution) {
  struct Case {
    AppLanguage language;
    QStringList preferred;
    QString expected;
  };
  // With the system language only the first preferred locale counts: French before Russian gives
  // en_US. The territory is not kept, so "ru-UA" gives ru_RU, and an empty list falls back to
  // en_US. An explicit language overrides the list.
  const Case cases[] = {
      {AppLanguage::system, {"fr_FR", "ru_RU"}, "en_US"},
      {AppLanguage::system, {"ru"}, "ru_RU"},
      {AppLanguage::system, {"ru-UA"}, "ru_RU"},
      {AppLanguage::system, {}, "en_US"},
      {AppLanguage::russian, {"de_DE"}, "ru_RU"},
      {AppLanguage::english, {"ru_RU"}, "en_US"},
  };
  for (const Case& c : cases) {
    GameSettings s;
    s.setLanguage(c.language);
    EXPECT_EQ(s.resolveLocale(c.preferred).name(), c.expected) << c.preferred.join(",").toStdString();
  }
}

TEST_F(SettingsTest, ThePaceAndLookTheTableIsTold) {
  struct Case {
    AnimationSpeed speed;
    double animBase;
    int hold;
    int beat;
  };
  const Case cases[] = {
      {AnimationSpeed::slow, 1.6, 1500, 500},
      {AnimationSpeed::normal, 1.3, 1200, 400},
      {AnimationSpeed::fast, 0.65, 600, 200},
      {AnimationSpeed::instant, 0.05, 180, 60},
  };
  for (const Case& c : cases) {
    GameSettings s;
    s.setAnimationSpeed(c.speed);
    // Sound is off for one speed only, so the pace is seen to carry the setting in both states.
    s.setSoundOn(c.speed != AnimationSpeed::fast);
    const TablePace pace = s.pace();
    EXPECT_DOUBLE_EQ(pace.animBase, c.animBase);
    // A flight lasts 0.28 of the base: at normal speed 1.3 * 0.28 = 0.364 seconds.
    EXPECT_DOUBLE_EQ(pace.flightSeconds(), c.animBase * 0.28);
    EXPECT_EQ(pace.trickHoldMs, c.hold);
    EXPECT_EQ(pace.beatMs, c.beat);
    EXPECT_EQ(pace.sound, c.speed != AnimationSpeed::fast);
    EXPECT_FALSE(pace.still()) << "only a replay stands still";
  }
  EXPECT_TRUE(TablePace{}.still());
  GameSettings s;
  s.setTableFelt(TableFelt::blue);
  s.setHandOrder(HandOrder::descending);
  s.setTrickSeats(false);
  const TableLook look = s.tableLook();
  EXPECT_EQ(s.feltBaseColor(), QColor(0xFF0C459Du));
  EXPECT_EQ(look.feltEdge, s.feltBaseColor());
  EXPECT_EQ(look.feltCenter, feltColors(TableFelt::blue).center);
  EXPECT_TRUE(look.descendingHand);
  EXPECT_FALSE(look.trickSeats);
  EXPECT_EQ(look.highlightPlayable, s.highlightPlayable());
}

// The Suggest button's switch: on by default, kept across a restart, and
// left alone by the reset like the undo switch.
TEST_F(SettingsTest, TheHintSwitchIsStoredAndSurvivesTheReset) {
  GameSettings s;
  s.load();
  EXPECT_TRUE(s.hintOn());
  s.setHintOn(false);
  EXPECT_EQ(storedValue("set_hint_on"), "false");
  s.resetToDefaults();
  EXPECT_FALSE(s.hintOn());
  // A second object loading the same file stands in for a restart, and shows that the reset left
  // the stored value alone too.
  GameSettings again;
  again.load();
  EXPECT_FALSE(again.hintOn());
}

// A kill between taking the settings' write lock and naming its owner leaves
// a lock that names nobody; the next write clears it. A lock whose owner runs
// is never taken from it.
TEST_F(SettingsTest, AWriteClearsALockThatNamesNoOwnerAndKeepsALiveOne) {
  const QString lockName = Storage::fileName() + ".lock";
  // Opening a file for writing doesn't create its directory, so it must exist before the lock is
  // planted.
  QDir().mkpath(QFileInfo(lockName).path());
  {
    // The inner scope closes the file before the write below, leaving an empty lock on disk that
    // no handle holds open.
    QFile empty(lockName);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  Storage::putString("k", "v");
  EXPECT_FALSE(QFile::exists(lockName));
  EXPECT_EQ(storedValue("k"), "v");

  QLockFile held(lockName);
  ASSERT_TRUE(held.tryLock(0));
  // The lock belongs to this running process, so the cleanup must leave the file in place.
  clearAbandonedLock(Storage::fileName());
  EXPECT_TRUE(QFile::exists(lockName));
  held.unlock();
}

}  // namespace
}  // namespace tolvan
