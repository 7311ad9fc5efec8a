#include "net/seat_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "core/storage.h"

namespace tolvan {

namespace {
constexpr const char* kUrl = "mp_seat_url";
constexpr const char* kCode = "mp_seat_code";
constexpr const char* kToken = "mp_seat_token";

bool validUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == "ws" || url.scheme() == "wss") && !url.host().isEmpty();
}

bool validCode(const QString& code) {
  static const QRegularExpression pattern("^[A-Z0-9]{1,12}$");
  return pattern.match(code).hasMatch();
}

bool validToken(const QString& token) {
  static const QRegularExpression pattern("^[0-9a-f]{16,128}$");
  return pattern.match(token).hasMatch();
}

// The store's file holds a key to a seat from now on: nobody but its owner reads it.
void keepPrivate() {
  QFile::setPermissions(Storage::fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
}  // namespace

namespace SeatStore {

void save(const StoredSeat& seat) {
  if (!validUrl(seat.serverUrl) || !validCode(seat.code) || !validToken(seat.token)) return;
  if (load() == seat) return;
  Storage::putString(kUrl, seat.serverUrl);
  Storage::putString(kCode, seat.code);
  Storage::putString(kToken, seat.token);
  keepPrivate();
}

std::optional<StoredSeat> load() {
  const auto url = Storage::getString(kUrl);
  const auto code = Storage::getString(kCode);
  const auto token = Storage::getString(kToken);
  if (!url && !code && !token) return std::nullopt;
  if (url && code && token && validUrl(*url) && validCode(*code) && validToken(*token)) {
    return StoredSeat{*url, *code, *token};
  }
  clear();
  return std::nullopt;
}

bool present() { return load().has_value(); }

void clear() {
  if (!Storage::getString(kUrl) && !Storage::getString(kCode) && !Storage::getString(kToken)) return;
  Storage::remove(kUrl);
  Storage::remove(kCode);
  Storage::remove(kToken);
}

}  // namespace SeatStore
}  // namespace tolvan
