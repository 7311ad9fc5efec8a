/*
 * Compares two lists of seats by seat number and words the differences as notices, and words the
 * line for the seat to act. The functions keep no state: the caller passes in the old and new
 * lists, its own seat number and the current time. Two equal lists therefore give no notices.
 */
#include "net/presence.h"

#include <algorithm>

namespace tolvan {
namespace {

const SeatDto* seatIn(const std::vector<SeatDto>& seats, int seat) {
  const auto it = std::find_if(seats.begin(), seats.end(), [seat](const SeatDto& s) { return s.seat == seat; });
  return it == seats.end() ? nullptr : &*it;
}

// Whole seconds left, rounded up, never below zero.
int secondsLeft(std::int64_t ms) { return static_cast<int>((std::max<std::int64_t>(ms, 0) + 999) / 1000); }

}  // namespace

QStringList presenceChanges(const std::vector<SeatDto>& before, const std::vector<SeatDto>& after, int mySeat,
                            const S& texts) {
  QStringList out;
  for (const SeatDto& now : after) {
    const SeatDto* was = seatIn(before, now.seat);
    // A computer's own seat has no name; a person's keeps it while the computer stands in.
    if (!was || now.seat == mySeat || now.name.empty() || was->name != now.name) continue;
    const QString name = QString::fromStdString(now.name);
    const bool wasHere = was->connected && !was->isAi;
    const bool isHere = now.connected && !now.isAi;
    // A drop without takeoverMs gives no notice, but the return from it still does, since the last
    // branch asks only whether the person was away, disconnected or replaced.
    if (wasHere && !now.connected && !now.isAi && now.takeoverMs) {
      out << texts.mpPresenceDropped(name, secondsLeft(*now.takeoverMs));
    } else if (!was->isAi && now.isAi) {
      out << texts.mpPresenceComputerPlays(name);
    } else if (!wasHere && isHere) {
      out << texts.mpPresenceBack(name);
    }
  }
  return out;
}

QStringList rematchOffers(const std::vector<SeatDto>& before, const std::vector<SeatDto>& after, int mySeat,
                          const S& texts) {
  QStringList out;
  for (const SeatDto& now : after) {
    const SeatDto* was = seatIn(before, now.seat);
    // A seat missing from the old list counts as not having asked, so its offer is announced.
    if (now.seat == mySeat || !now.rematch.value_or(false) || (was && was->rematch.value_or(false))) continue;
    out << texts.mpRematchOffered(QString::fromStdString(now.name));
  }
  return out;
}

QString actingLine(const Acting& acting, bool mine, const QString& name, std::int64_t nowMs, const S& texts) {
  if (!acting.deadlineAtMs || acting.computer) return texts.mpPresenceThinking(name);
  // Both times must come from the same clock. With 4200 ms left this gives 5, and once the
  // deadline has passed it stays at 0.
  const int seconds = secondsLeft(*acting.deadlineAtMs - nowMs);
  return mine ? texts.mpPresenceYourTurn(seconds) : texts.mpPresenceCountdown(name, seconds);
}

}  // namespace tolvan
