// Who is at an online table and who is to act: the notices for people who
// drop, are stood in for by the computer or come back, and the line that
// names the seat to act, with the server's countdown when it gives one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/texts.h"
#include "protocol/messages.h"

namespace tolvan {

// Notices for what changed between two room states while a match runs; the
// person's own seat says nothing about itself.
QStringList presenceChanges(const std::vector<SeatDto>& before, const std::vector<SeatDto>& after, int mySeat,
                            const S& texts);

// Notices for the people who asked for a rematch since the last room state.
QStringList rematchOffers(const std::vector<SeatDto>& before, const std::vector<SeatDto>& after, int mySeat,
                          const S& texts);

// The seat to act, as the server's last "turn" told it.
struct Acting {
  int serverSeat = 0;
  bool computer = false;
  std::optional<std::int64_t> deadlineAtMs;  // on the executor's clock
};

// The line for the seat to act; name is that seat's name at this table.
QString actingLine(const Acting& acting, bool mine, const QString& name, std::int64_t nowMs, const S& texts);

}  // namespace tolvan
