// GameSettings: the user's settings, one process-wide object. Loaded once at
// start-up from Storage, held in memory, written back one key at a time by the
// setters; every change is announced with changed(). Enumerations are stored
// by their names, exactly as spelled in the *Names tables.
#pragma once

#include <array>

#include <QColor>
#include <QLocale>
#include <QObject>
#include <QStringList>

#include "ai/ai_difficulty.h"
#include "core/table_pace.h"
#include "rules/rules.h"

namespace tolvan {

enum class AnimationSpeed { slow, normal, fast, instant };
enum class TableFelt { moss, green, blue, charcoal };
enum class AppLanguage { system, english, russian };
enum class HandOrder { ascending, descending };

// Stored names in declared order; the index is the enumeration's value.
inline constexpr std::array<const char*, 4> kAnimationSpeedNames{"slow", "normal", "fast", "instant"};
inline constexpr std::array<const char*, 4> kTableFeltNames{"moss", "green", "blue", "charcoal"};
inline constexpr std::array<const char*, 3> kAppLanguageNames{"system", "english", "russian"};
inline constexpr std::array<const char*, 2> kHandOrderNames{"ascending", "descending"};
inline constexpr std::array<const char*, 4> kAiDifficultyNames{"easy", "normal", "hard", "master"};

// The first value whose name equals text exactly; fallback otherwise.
template <class E, std::size_t N>
E enumFrom(const std::array<const char*, N>& names, const QString& text, E fallback) {
  for (std::size_t i = 0; i < N; ++i) {
    if (text == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return fallback;
}

template <class E, std::size_t N>
const char* enumName(const std::array<const char*, N>& names, E value) {
  return names[static_cast<std::size_t>(value)];
}

namespace keys {
inline constexpr const char* kAnimationSpeed = "set_animation_speed";
inline constexpr const char* kAnimationSpeedV2 = "set_animation_speed_v2";
inline constexpr const char* kTableFelt = "set_table_felt";
inline constexpr const char* kLanguage = "set_language";
inline constexpr const char* kHandOrder = "set_hand_order";
inline constexpr const char* kSoundOn = "set_sound_on";
inline constexpr const char* kHapticsOn = "set_haptics_on";
inline constexpr const char* kHighlightPlayable = "set_highlight_playable";
inline constexpr const char* kConfirmQuit = "set_confirm_quit";
inline constexpr const char* kTutorialMode = "set_tutorial_mode";
inline constexpr const char* kUndoEnabled = "set_undo_enabled";
inline constexpr const char* kTapToClear = "set_tap_to_clear";
inline constexpr const char* kTrickSeats = "set_trick_seats";
inline constexpr const char* kDragToTable = "set_drag_to_table";
inline constexpr const char* kHintOn = "set_hint_on";
inline constexpr const char* kCrashReports = "privacy_crash_reports";
inline constexpr const char* kRules = "set_rules";
inline constexpr const char* kAiDifficulty = "set_ai_difficulty";
}  // namespace keys

// The two colours of a felt: centre and edge of its radial gradient.
struct FeltColors {
  QColor center;
  QColor edge;
};
FeltColors feltColors(TableFelt felt);

class GameSettings : public QObject {
  Q_OBJECT

 public:
  static GameSettings& instance();

  // Reads every key from Storage (migrating the speed tiers once) and
  // announces the result once.
  void load();

  AnimationSpeed animationSpeed() const { return _animationSpeed; }
  TableFelt tableFelt() const { return _tableFelt; }
  AppLanguage language() const { return _language; }
  HandOrder handOrder() const { return _handOrder; }
  bool soundOn() const { return _soundOn; }
  bool hapticsOn() const { return _hapticsOn; }
  bool highlightPlayable() const { return _highlightPlayable; }
  bool confirmQuit() const { return _confirmQuit; }
  bool tutorialMode() const { return _tutorialMode; }
  bool undoEnabled() const { return _undoEnabled; }
  bool tapToClear() const { return _tapToClear; }
  // A name tag under each card of the trick.
  bool trickSeats() const { return _trickSeats; }
  // A card dragged up onto the felt is played.
  bool dragToTable() const { return _dragToTable; }
  // The game screen offers the Suggest button.
  bool hintOn() const { return _hintOn; }
  bool crashReportsOn() const { return _crashReportsOn; }
  const GameRules& rules() const { return _rules; }
  AiDifficulty aiDifficulty() const { return _aiDifficulty; }

  void setAnimationSpeed(AnimationSpeed v);
  void setTableFelt(TableFelt v);
  void setLanguage(AppLanguage v);
  void setHandOrder(HandOrder v);
  void setSoundOn(bool v);
  void setHapticsOn(bool v);
  void setHighlightPlayable(bool v);
  void setConfirmQuit(bool v);
  void setTutorialMode(bool v);
  void setUndoEnabled(bool v);
  void setTapToClear(bool v);
  void setTrickSeats(bool v);
  void setDragToTable(bool v);
  void setHintOn(bool v);
  void setCrashReportsOn(bool v);
  // Always writes and announces, even for equal rules.
  void setRules(const GameRules& v);
  void setAiDifficulty(AiDifficulty v);

  // Every setting back to its default, except undoEnabled.
  void resetToDefaults();

  // Transient: the game server's WebSocket endpoint; the build's setting unless
  // the command line or TOLVAN_SERVER_URL names another.
  QString serverUrl;

  // "en", or ru_RU; the platform's preferred locales decide only for system.
  QLocale resolveLocale(const QStringList& preferred) const;
  QLocale effectiveLocale() const;

  // What the game tells its table: the speed's durations with the sound
  // setting, and the hand order, hints, seat tags and felt.
  TablePace pace() const;
  TableLook tableLook() const;
  PlayControls playControls() const { return PlayControls{_tapToClear, _dragToTable, _undoEnabled}; }
  QColor feltBaseColor() const { return feltColors(_tableFelt).edge; }

 signals:
  void changed();

 public:
  // Tests make their own; the app uses instance().
  GameSettings() = default;

 private:
  void _migrateSpeedTiers(bool speedWasStored);
  static GameRules _decodeRules(const std::optional<QString>& text);
  template <class E, std::size_t N>
  void _setEnum(E& field, E value, const std::array<const char*, N>& names, const char* key);
  void _setBool(bool& field, bool value, const char* key);

  AnimationSpeed _animationSpeed = AnimationSpeed::normal;
  TableFelt _tableFelt = TableFelt::moss;
  AppLanguage _language = AppLanguage::system;
  HandOrder _handOrder = HandOrder::ascending;
  bool _soundOn = true;
  bool _hapticsOn = true;
  bool _highlightPlayable = false;
  bool _confirmQuit = true;
  bool _tutorialMode = true;
  bool _undoEnabled = true;
  bool _tapToClear = true;
  bool _trickSeats = true;
  bool _dragToTable = true;
  bool _hintOn = true;
  bool _crashReportsOn = true;
  GameRules _rules;
  AiDifficulty _aiDifficulty = AiDifficulty::normal;
};

}  // namespace tolvan
