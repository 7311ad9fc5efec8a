#include "core/storage.h"

#include <memory>

#include <QSettings>

namespace tolvan {
namespace {

std::unique_ptr<QSettings> store() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tolvan", "tolvan");
}

}  // namespace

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
  auto s = store();
  s->setValue(key, text);
  s->sync();
}

void Storage::putBool(const QString& key, bool value) {
  auto s = store();
  s->setValue(key, value);
  s->sync();
}

void Storage::putStrings(const std::vector<std::pair<QString, QString>>& entries) {
  auto s = store();
  for (const auto& [key, text] : entries) s->setValue(key, text);
  s->sync();
}

void Storage::remove(const QString& key) {
  auto s = store();
  s->remove(key);
  s->sync();
}

QString Storage::fileName() { return store()->fileName(); }

}  // namespace tolvan
