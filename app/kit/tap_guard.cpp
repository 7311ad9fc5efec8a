/*
 * Compares the UI executor's clock with a stored arming time, which disarm pushes half a second
 * ahead.
 */
#include "kit/tap_guard.h"

#include "core/qt_executor.h"

namespace tolvan {

TapGuard::TapGuard() { disarm(); }

bool TapGuard::armed() const { return uiExecutor().nowMs() >= _armsAt; }

void TapGuard::disarm() { _armsAt = uiExecutor().nowMs() + kArmDelayMs; }

bool TapGuard::fireOnTap(const std::function<void()>& action) {
  if (!armed()) return false;
  // Moving the stamp before the action makes a tap handled during it fail.
  disarm();
  action();
  return true;
}

}  // namespace tolvan
