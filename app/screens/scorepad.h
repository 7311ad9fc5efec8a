// The score sheet at the top of the table: a column per seat with the seat's
// marks as a number and as the tolvan figure (a goat) built up one stroke per
// mark; twelve marks draw the whole figure. A seat at the table's limit of
// marks shows in red. The round's soloist has a dot.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include "rules/rules.h"

class QPainter;

namespace tolvan {

// The twelve strokes of the figure in its 100 × 70 design box.
const std::array<std::vector<QPointF>, 12>& tolvanFigureStrokes();
// Draws the figure for marks into a w × h area at the painter's origin, red
// once the marks reach the limit of rules.
void paintTolvanFigure(QPainter& painter, int marks, QSizeF area, const GameRules& rules);

class TolvanScorepad : public QWidget {
 public:
  TolvanScorepad(QWidget* parent = nullptr);
  void set(const QStringList& names, const std::array<int, 3>& marks, const GameRules& rules, int width,
           std::optional<int> soloist, bool compact);
  // Compact unless there is room for 252 px and the screen is at least 560 px tall.
  static bool compactFor(QSizeF screen, double room);
  static double columnWidth(double width, int seats = 3) { return (width - 26 - (seats - 1) * 14) / seats; }
  // The whole name of the seat whose column holds x, when its column cuts it; else empty.
  QString cutNameAt(double x) const;
  // A tap, or Enter once reached by Tab, opens the match's score sheet; none: the pad is only shown.
  void setOnTap(std::function<void()> action);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QStringList _names;
  std::array<int, 3> _marks{};
  GameRules _rules;
  std::optional<int> _soloist;
  bool _compact = false;
  std::function<void()> _onTap;
};

}  // namespace tolvan
