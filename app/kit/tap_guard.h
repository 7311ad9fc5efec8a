// TapGuard: keeps a button from acting on a tap meant for what was on the
// screen a moment before, and from acting twice on a double tap. A guarded
// button is deaf for armDelay after it appears and after every tap that fired.
// Kept as a time stamp on the UI loop's clock, so nothing outlives the button.
#pragma once

#include <cstdint>
#include <functional>

namespace tolvan {

class TapGuard {
 public:
  static constexpr std::int64_t kArmDelayMs = 500;

  TapGuard();  // starts disarmed
  bool armed() const;
  // Runs action when armed, disarming first; does nothing otherwise.
  bool fireOnTap(const std::function<void()>& action);
  void disarm();

 private:
  std::int64_t _armsAt = 0;
};

}  // namespace tolvan
