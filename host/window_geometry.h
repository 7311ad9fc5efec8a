// The host window's geometry, a pure function of the monitor's work area and
// scale: at most 1280 × 720 logical pixels, 32 px clear of the work area's
// edges, centred; (10, 10) and 1280 × 720 when nothing is known.
#pragma once

#include <optional>

namespace tolvan::host {

struct WorkArea {
  int left = 0, top = 0, width = 0, height = 0;  // device pixels
};

struct WindowGeometry {
  double x = 10, y = 10;          // logical pixels
  double width = 1280, height = 720;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 720;
inline constexpr int kMinimumWidth = 720;
inline constexpr int kMinimumHeight = 560;

// scale = monitor DPI / 96.
WindowGeometry windowGeometry(const std::optional<WorkArea>& workArea, double scale);

}  // namespace tolvan::host
