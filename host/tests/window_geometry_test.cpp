/*
 * Runs windowGeometry over a table of work areas and scales, compares each field of the result
 * with the expected one, then pins the two minimum sizes.
 */
#include <gtest/gtest.h>

#include "window_geometry.h"

namespace tolvan::host {
namespace {

TEST(WindowGeometry, Cases) {
  struct Case {
    const char* what;
    std::optional<WorkArea> area;
    double scale;
    WindowGeometry expected;
  };
  // The expected values are x, y, width and height in logical pixels. In "tiny", 20 - 32 is
  // negative, so the size is held at 1 and the margin is (20 - 1) / 2 = 9.5.
  const Case cases[] = {
      {"unknown monitor", std::nullopt, 1.0, {10, 10, 1280, 720}},
      // 1366 × 728 at 96 DPI: 1280 × 696, margins 43 and 16.
      {"small laptop", WorkArea{0, 0, 1366, 728}, 1.0, {43, 16, 1280, 696}},
      // 4K at 200 %: 1920 × 1080 logical, the full default size centred.
      {"4K at 200%", WorkArea{0, 0, 3840, 2160}, 2.0, {(3840 - 2560) / 2.0 / 2, (2160 - 1440) / 2.0 / 2, 1280, 720}},
      {"second monitor", WorkArea{1920, 0, 1920, 1040}, 1.0, {1920 + 320, 160, 1280, 720}},
      // Margins under a pixel are not used.
      {"exact fit", WorkArea{0, 0, 1312, 752}, 1.0, {16, 16, 1280, 720}},
      {"tiny", WorkArea{0, 0, 20, 20}, 1.0, {9.5, 9.5, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowGeometry g = windowGeometry(c.area, c.scale);
    EXPECT_DOUBLE_EQ(g.x, c.expected.x);
    EXPECT_DOUBLE_EQ(g.y, c.expected.y);
    EXPECT_DOUBLE_EQ(g.width, c.expected.width);
    EXPECT_DOUBLE_EQ(g.height, c.expected.height);
  }
  EXPECT_EQ(kMinimumWidth, 720);
  EXPECT_EQ(kMinimumHeight, 560);
}

}  // namespace
}  // namespace tolvan::host
