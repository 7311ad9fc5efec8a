// The seat of an online match in progress, kept in the preferences store so
// that an app killed or closed mid-match can take it back after a restart.
// It keeps the table's code and the seat's token, not the address of the
// server it was taken through: that node may be gone, and the return goes
// through whichever server the app is told to use now.
// The token is the seat's only key: it stays in the store's file (readable
// by its owner alone) and is never logged. Reading is strict: an entry that
// is incomplete or malformed is removed and reads as none.
#pragma once

#include <optional>

#include <QString>

namespace tolvan {

struct StoredSeat {
  QString code;
  QString token;
  friend bool operator==(const StoredSeat&, const StoredSeat&) = default;
};

namespace SeatStore {
void save(const StoredSeat& seat);
std::optional<StoredSeat> load();
bool present();
void clear();
}  // namespace SeatStore

}  // namespace tolvan
