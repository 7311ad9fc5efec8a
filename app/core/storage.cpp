#include "core/storage.h"

#include <memory>

#include <QFile>
#include <QLockFile>
#include <QSettings>

namespace tolvan {
namespace {

std::unique_ptr<QSettings> store() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tolvan", "tolvan");
}

// Every write goes through here, so a lock abandoned by a killed process never
// holds up the next save point.
std::unique_ptr<QSettings> storeForWriting() {
  auto s = store();
  clearAbandonedLock(s->fileName());
  return s;
}

}  // namespace

// QSettings writes under "<file>.lock". A process killed between creating that
// file and writing its owner into it leaves a lock that names nobody, which Qt
// only calls stale after 30 s: the next write, often the first save point after
// a restart, would freeze the game that long. A lock with an owner is left to
// Qt, which sees at once whether that process still runs.
void clearAbandonedLock(const QString& settingsFile) {
  const QString name = settingsFile + QLatin1String(".lock");
  if (!QFile::exists(name)) return;
  QLockFile lock(name);
  qint64 pid = 0;
  QString host, app;
  if (lock.getLockInfo(&pid, &host, &app)) return;
  // A writer between its two steps finishes within milliseconds.
  lock.setStaleLockTime(200);
  if (lock.tryLock(1000)) lock.unlock();
}

std::optional<QString> Storage::getString(const QString& key) {
  const QVariant v = store()->value(key);
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

// INI files keep no types: a boolean comes back as the text "true" or "false".
std::optional<bool> Storage::getBool(const QString& key) {
  const QVariant v = store()->value(key);
  if (!v.isValid()) return std::nullopt;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString text = v.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

void Storage::putString(const QString& key, const QString& text) {
  auto s = storeForWriting();
  s->setValue(key, text);
  s->sync();
}

void Storage::putBool(const QString& key, bool value) {
  auto s = storeForWriting();
  s->setValue(key, value);
  s->sync();
}

void Storage::putStrings(const std::vector<std::pair<QString, QString>>& entries) {
  auto s = storeForWriting();
  for (const auto& [key, text] : entries) s->setValue(key, text);
  s->sync();
}

void Storage::remove(const QString& key) {
  auto s = storeForWriting();
  s->remove(key);
  s->sync();
}

QString Storage::fileName() { return store()->fileName(); }

}  // namespace tolvan
