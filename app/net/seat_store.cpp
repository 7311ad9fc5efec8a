#include "net/seat_store.h"

#include <QFile>
#include <QRegularExpression>

#include "core/storage.h"

namespace tolvan {

namespace {
// Where earlier versions kept the server's address; removed when seen.
constexpr const char* kOldUrl = "mp_seat_url";
constexpr const char* kCode = "mp_seat_code";
constexpr const char* kToken = "mp_seat_token";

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
  if (!validCode(seat.code) || !validToken(seat.token)) return;
  if (load() == seat) return;
  Storage::putString(kCode, seat.code);
  Storage::putString(kToken, seat.token);
  keepPrivate();
}

std::optional<StoredSeat> load() {
  if (Storage::getString(kOldUrl)) Storage::remove(kOldUrl);
  const auto code = Storage::getString(kCode);
  const auto token = Storage::getString(kToken);
  if (!code && !token) return std::nullopt;
  if (code && token && validCode(*code) && validToken(*token)) return StoredSeat{*code, *token};
  clear();
  return std::nullopt;
}

bool present() { return load().has_value(); }

void clear() {
  if (!Storage::getString(kOldUrl) && !Storage::getString(kCode) && !Storage::getString(kToken)) return;
  Storage::remove(kOldUrl);
  Storage::remove(kCode);
  Storage::remove(kToken);
}

}  // namespace SeatStore
}  // namespace tolvan
