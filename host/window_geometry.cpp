/*
 * Fits the size in logical pixels first, then centres it in device pixels and divides the position
 * back by the scale.
 */
#include "window_geometry.h"

#include <algorithm>

namespace tolvan::host {

WindowGeometry windowGeometry(const std::optional<WorkArea>& workArea, double scale) {
  WindowGeometry g;
  // Without an area or a positive scale the struct's own defaults stand; this also keeps a zero
  // scale out of the divisions below.
  if (!workArea || scale <= 0) return g;
  const WorkArea& a = *workArea;
  const double availableWidth = std::max(1.0, a.width / scale - 32);
  const double availableHeight = std::max(1.0, a.height / scale - 32);
  g.width = std::min(availableWidth, double(kDefaultWidth));
  g.height = std::min(availableHeight, double(kDefaultHeight));
  // Margins in device pixels, used only when at least one pixel.
  const double marginX = (a.width - g.width * scale) / 2;
  const double marginY = (a.height - g.height * scale) / 2;
  g.x = (a.left + (marginX >= 1 ? marginX : 0)) / scale;
  g.y = (a.top + (marginY >= 1 ? marginY : 0)) / scale;
  return g;
}

}  // namespace tolvan::host
