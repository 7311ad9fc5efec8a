/*
 * Computes the places on a card table from the window size, insets, band and card scale, and
 * stores no results. Vertical places build on one another: the opponents' fans set a floor, the
 * floor limits how high the hand may go, and the trick row and banner follow from both. Horizontal
 * places start from centerX and the usable width, which keeps 10 px inside the insets. Where room
 * runs short, the clamps decide what gives way first.
 */
#include "table/table_layout.h"

#include <algorithm>
#include <numeric>

namespace tolvan {

double scaleForScreen(double width, double height) {
  const double a = std::min(width / 738, height / 470);
  if (a >= 1) return std::clamp(a, 1.0, 1.2);
  // Width is left out here, so a 400 × 800 scene keeps scale 1.0; handCardXs and trickCardStep
  // move the cards closer together instead.
  return std::clamp(height / 470, 0.62, 1.0);
}

double tableZoom(double width, double height) {
  return std::clamp(std::min(width / 1280, height / 720), 1.0, kMaxTableZoom);
}

double TableLayout::centerX() const {
  return (safeInsets.left + 10 + (width - safeInsets.right - 10)) / 2;
}

double TableLayout::_usableWidth() const {
  return std::max(0.0, width - safeInsets.right - 10 - (safeInsets.left + 10));
}

double TableLayout::clampToScreen(double x, double w) const {
  const double lo = safeInsets.left + 10;
  // An item wider than the room starts at the left limit. The inner max also keeps the upper bound
  // from falling below the lower one, which std::clamp requires.
  return std::clamp(x, lo, std::max(lo, width - safeInsets.right - 10 - w));
}

double TableLayout::fanCenterX(int seat) const {
  const double u = width - safeInsets.left - safeInsets.right;
  return safeInsets.left + (seat == 1 ? u / 4 : 3 * u / 4);
}

bool TableLayout::fansClearChrome() const {
  return fanCenterX(1) - _maxFanWidth() / 2 >= safeInsets.left + chromeWidth;
}

double TableLayout::_topBandFloor() const {
  if (topBandWidth <= 0 || topBandHeight <= 0) return 0;
  const double bandLeft = centerX() - topBandWidth / 2;
  const double leftFanRight = fanCenterX(1) + _maxFanWidth() / 2;
  // The fans lie symmetrically about centerX, so the left one decides for both. At width 800,
  // scale 1 and no insets it ends at 230, so a band 340 or wider pushes the fans down.
  return bandLeft <= leftFanRight ? topBandHeight + 6 : 0;
}

double TableLayout::opponentFanY() const {
  return safeInsets.top + std::max(fansClearChrome() ? 0.0 : 52.0, _topBandFloor()) + 5 * scale;
}

double TableLayout::_fanFloor() const {
  return std::max(opponentFanY() + fanCardHeight() + 5 * scale,
                  topBandHeight > 0 ? safeInsets.top + topBandHeight + 6 : 0.0);
}

double TableLayout::userHandY() const {
  const double preferred = height - safeInsets.bottom - cardHeight() - 5 * scale;
  // At this height _buttonCeiling equals _fanFloor, so the trick row just fits. A window too short
  // even for that keeps the hand on screen and lets the row come closer to it.
  const double least = _fanFloor() + cardHeight() + 62;
  if (preferred >= least) return preferred;
  // The bottom inset is given up first.
  return std::min(least, height - cardHeight() - 5 * scale);
}

double TableLayout::_trickFloor() const {
  const double underBanner = topBandHeight > 0 ? safeInsets.top + topBandHeight + 16 + kBannerRoom : 0;
  // Never so low that the row would reach the room kept above the hand.
  return std::max(_fanFloor(), std::min(underBanner, _buttonCeiling()));
}

double TableLayout::trickCardY() const {
  const double y = (opponentFanY() + fanCardHeight() + userHandY()) / 2 - cardHeight() / 2;
  return std::clamp(y, _trickFloor(), std::max(_trickFloor(), _buttonCeiling()));
}

double TableLayout::bannerCenterY(double h) const {
  // The banner ends 16 px above the trick row, unless its top would then come within 16 px of the
  // band; the band's gap wins.
  return std::max(trickCardY() - h / 2 - 16, safeInsets.top + topBandHeight + 16 + h / 2);
}

double TableLayout::belowTableCardsY() const {
  const double r = trickCardY() + cardHeight();
  // Reserves 38 px, ending at least 12 px above the hand. If that does not fit, the 38 px are
  // centred between cards and hand, but never start above the cards' lower edge.
  if (r + 28 <= userHandY() - 12 - 38) return r + 28;
  return std::max(r, (userHandY() + r - 38) / 2);
}

std::vector<double> TableLayout::handCardXs(const std::vector<int>& groups) const {
  const int n = std::accumulate(groups.begin(), groups.end(), 0);
  if (n == 0) return {};
  const int k = static_cast<int>(std::count_if(groups.begin(), groups.end(), [](int g) { return g > 0; }));
  const int gaps = std::max(k - 1, 0);
  const double w = cardWidth();
  double c = handOverlapStep();
  double g = 30;
  const double usable = _usableWidth();
  // The gaps between groups shrink before the cards do. At scale 1, {2, 2, 2, 1} needs 3 * 30 + 6
  // * 72 + 90 = 612. With 580 usable, the gaps become 58 / 3, about 19.3; with 500 they vanish and
  // the step drops to 410 / 6, about 68.3.
  if (gaps * 30 + c * (n - 1) + w > usable) {
    const double room = usable - (c * (n - 1) + w);
    if (room >= 0 && gaps > 0) {
      g = std::min(room / gaps, 30.0);
    } else {
      g = 0;
      c = n < 2 ? 0 : std::max(0.0, (usable - w) / (n - 1));
    }
  }
  std::vector<double> xs;
  xs.reserve(n);
  double x = centerX() - (w + c * (n - 1) + gaps * g) / 2;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    for (int j = 0; j < groups[gi]; ++j) {
      xs.push_back(x);
      if (j + 1 < groups[gi]) x += c;
    }
    // An empty group adds no gap, matching the count in k: {2, 0, 1} has one.
    if (groups[gi] > 0 && gi + 1 < groups.size()) x += g + c;
  }
  return xs;
}

double TableLayout::handSpanLeft() const { return handCardXs({2, 2, 2, 1}).front(); }

double TableLayout::handSpanRight() const { return handCardXs({2, 2, 2, 1}).back() + cardWidth(); }

double TableLayout::opponentLabelSlotWidth() const { return std::max(0.0, (_usableWidth() - 18) / 2); }

bool TableLayout::besideTopBand(double y) const {
  return topBandWidth > 0 && topBandHeight > 0 && y < safeInsets.top + topBandHeight;
}

TableLayout::Slot TableLayout::opponentLabelSlot(int seat) const {
  Slot slot{seat == 1 ? safeInsets.left + 10 : centerX() + 9, opponentLabelSlotWidth()};
  if (!besideTopBand(opponentLabelY())) return slot;
  constexpr double kGap = 8;
  if (seat == 1) {
    slot.width = std::clamp(centerX() - topBandWidth / 2 - kGap - slot.left, 0.0, slot.width);
  } else {
    const double right = slot.left + slot.width;
    slot.left = std::max(slot.left, centerX() + topBandWidth / 2 + kGap);
    // The right edge stays put while the left moves past the band. At width 800 without insets the
    // slot runs from 409 to 790; a band 200 wide makes it start at 508, with 282 left.
    slot.width = std::max(0.0, right - slot.left);
  }
  return slot;
}

double TableLayout::trickCardStep(int count) const {
  if (count <= 1) return 0;
  const double w = cardWidth();
  if ((w + 5) * (count - 1) + w <= _usableWidth()) return w + 5;
  // Three cards at scale 1 need 280; with 240 usable the step is (240 - 90) / 2 = 75, so they
  // overlap.
  return std::max(0.0, (_usableWidth() - w) / (count - 1));
}

double TableLayout::trickWidth(int count) const { return cardWidth() + trickCardStep(count) * (count - 1); }

double TableLayout::trickCardX(int i, int count) const {
  return centerX() - trickWidth(count) / 2 + i * trickCardStep(count);
}

}  // namespace tolvan
