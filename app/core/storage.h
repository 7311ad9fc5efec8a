// The only code that touches the preferences store: a QSettings file in INI
// format in the platform's configuration folder. Writes go to disk at once, so
// a crash never loses the last save point.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace tolvan {

namespace keys {
inline constexpr const char* kSavedGame = "saved_game";
inline constexpr const char* kMpDisplayName = "mp_display_name";
inline constexpr const char* kMpAiSkill = "mp_ai_skill";
}  // namespace keys

class Storage {
 public:
  // The text stored under key, or none when absent or not a text.
  static std::optional<QString> getString(const QString& key);
  // The boolean stored under key, or none when absent or not a boolean.
  static std::optional<bool> getBool(const QString& key);
  static void putString(const QString& key, const QString& text);
  static void putBool(const QString& key, bool value);
  // Several texts in one write of the file: a crash keeps all of them or none.
  static void putStrings(const std::vector<std::pair<QString, QString>>& entries);
  static void remove(const QString& key);

  // The file behind the store (for tests and the log).
  static QString fileName();
};

// Removes the settings file's write lock when it names no owner, as one left by
// a process killed while it took the lock does; a lock with an owner is kept.
void clearAbandonedLock(const QString& settingsFile);

}  // namespace tolvan
