// The geometry of the card table: one card scale for the whole table and the
// places of hands, fans, trick row, labels and prompt anchors, as pure values
// in the scene's logical pixels (y down; a position is a card's top-left
// corner unless said otherwise). The table keeps clear of the safe-area insets,
// the side buttons at the left ("chrome") and the scorepad band at the top.
#pragma once

#include <algorithm>
#include <vector>

namespace tolvan {

struct SafeInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

// The card scale for a scene of width × height: the smaller ratio to the
// reference 738 × 470 when both fit (capped at 1.2), else the height ratio
// clamped to 0.62..1.0.
double scaleForScreen(double width, double height);

// How much the view enlarges the whole table (cards, labels, banner alike) in
// a window larger than the reference 1280 × 720: the smaller of the two
// ratios, never below 1 and at most kMaxTableZoom. The scene is laid out at
// the window's size divided by it, so the card scale keeps its own cap.
inline constexpr double kMaxTableZoom = 2.0;  // CardArt::kLargestZoom rasterises for it
double tableZoom(double width, double height);

struct TableLayout {
  double width = 800;
  double height = 600;
  SafeInsets safeInsets;
  double chromeWidth = 112;
  double topBandWidth = 0;
  double topBandHeight = 0;
  double scale = 1;  // the card scale s

  double cardWidth() const { return 90 * scale; }
  double cardHeight() const { return 135 * scale; }
  double fanCardWidth() const { return 30 * scale; }
  double fanCardHeight() const { return 39 * scale; }

  double centerX() const;
  double clampToScreen(double x, double w) const;
  bool fansClearChrome() const;
  double opponentFanY() const;
  double userHandY() const;
  double trickCardY() const;
  double bannerCenterY(double bannerHeight) const;
  double userBadgeCenterY() const { return userHandY() - 36; }
  // The person's label and the round's score board stand clear of a raised
  // card of the hand (32s up).
  double userBadgeBottomY() const { return std::min(userHandY() - 18, userHandY() - 32 * scale - 6); }
  double roundScoreBottomY() const { return userBadgeBottomY(); }
  double aboveHandY() const { return userHandY() - 12; }
  double belowTableCardsY() const;
  double handOverlapStep() const { return cardWidth() * 0.8; }
  // The x of each card of the user's hand, for its suit groups' sizes in display order.
  std::vector<double> handCardXs(const std::vector<int>& groups) const;
  double handSpanLeft() const;
  double handSpanRight() const;
  double opponentLabelSlotWidth() const;
  // The x range an opponent's label (and the bubble under it) may take: its
  // half of the table, narrowed to keep clear of the scorepad band where that
  // row lies beside the band. left + width.
  struct Slot {
    double left = 0;
    double width = 0;
  };
  Slot opponentLabelSlot(int seat) const;
  double opponentLabelY() const { return opponentFanY() + fanCardHeight() + 10; }
  // True when a row whose top is y starts above the band's bottom, beside it.
  bool besideTopBand(double y) const;
  double trickCardStep(int count) const;
  double trickWidth(int count) const;
  double trickCardX(int i, int count = 3) const;
  double discardPickX(int i) const { return trickCardX(i, 3); }
  // The centre of seat 1's (left) or seat 2's (right) fan.
  double fanCenterX(int seat) const;

  // Room for a one-line banner (36 px and a small gap) between the band and
  // the trick row, so that in a short window the banner does not cover the
  // tops of the cards on the table.
  static constexpr double kBannerRoom = 40;

  friend bool operator==(const TableLayout&, const TableLayout&) = default;

 private:
  double _usableWidth() const;
  double _maxFanWidth() const { return fanCardWidth() + 10 * 3 * scale; }
  double _topBandFloor() const;
  double _fanFloor() const;
  double _buttonCeiling() const { return userHandY() - 62 - cardHeight(); }
  double _trickFloor() const;
};

}  // namespace tolvan
