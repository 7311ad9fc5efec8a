/*
 * Paints the pad of three seats and lets it act as a button. set() stores what to show, fixes the
 * widget's size and asks for a repaint; paintEvent then draws each column from those fields.
 * cutNameAt works out the same columns again for the tooltip, so the margins, gaps and dot width
 * in the two must stay equal. setOnTap decides whether mouse and keys do anything.
 */
#include "screens/scorepad.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "core/texts.h"
#include "rules/match_engine.h"
#include "kit/focus_ring.h"
#include "screens/game_buttons.h"

namespace tolvan {

namespace {
const QColor kAmber(0xE0, 0xA8, 0x68);
const QColor kRed(0xE2, 0x66, 0x4A);
const QColor kText(0xF2, 0xEF, 0xE2);
const QColor kMuted(0xA9, 0xAE, 0x92);
constexpr double kFigureHeight = 44;
}  // namespace

// The order is the order of drawing: stroke i turns strong with mark i + 1. The array is built on
// the first call and shared by reference after that.
const std::array<std::vector<QPointF>, 12>& tolvanFigureStrokes() {
  static const std::array<std::vector<QPointF>, 12> strokes = {{
      {{24, 24}, {62, 20}},
      {{62, 20}, {62, 45}},
      {{62, 45}, {25, 45}},
      {{24, 24}, {25, 45}},
      {{30, 45}, {28, 66}},
      {{39, 45}, {40, 66}},
      {{54, 45}, {53, 66}},
      {{60, 45}, {62, 66}},
      {{62, 23}, {73, 16}},
      {{73, 16}, {92, 20}, {95, 29}, {83, 31}, {73, 24}, {73, 16}},
      {{84, 31}, {87, 42}},
      {{75, 15}, {71, 5}, {63, 3}, {60, 8}},
  }};
  return strokes;
}

void paintTolvanFigure(QPainter& painter, int marks, QSizeF area, const GameRules& rules) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);  // the head is a closed stroke, never a fill
  // Caps the strokes alone; the colour is chosen from the uncapped marks. Five marks draw strokes
  // 0 to 4 strong and the other seven faint, and zero leaves all of them faint.
  const int m = std::min(marks, 12);
  const QColor strong = reachesTolvan(marks, rules) ? kRed : kAmber;
  QColor faint = kAmber;
  faint.setAlphaF(0.13);
  const auto& strokes = tolvanFigureStrokes();
  for (int i = 0; i < 12; ++i) {
    QPainterPath path;
    for (std::size_t k = 0; k < strokes[i].size(); ++k) {
      // The points are scaled, not the painter, so the pen keeps its width at any size. In an 80 ×
      // 44 area the point (62, 20) lands at about (49.6, 12.6).
      const QPointF p(strokes[i][k].x() * area.width() / 100, strokes[i][k].y() * area.height() / 70);
      if (k == 0) path.moveTo(p);
      else path.lineTo(p);
    }
    if (i < m) {
      painter.setPen(QPen(strong, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
      painter.setPen(QPen(faint, 1, Qt::SolidLine, Qt::RoundCap));
    }
    painter.drawPath(path);
  }
}

TolvanScorepad::TolvanScorepad(QWidget* parent) : QWidget(parent) { setObjectName("scorepad"); }

bool TolvanScorepad::compactFor(QSizeF screen, double room) {
  // A height of NaN counts as tall enough, leaving the choice to room alone. A NaN room fails its
  // comparison and gives compact.
  const bool tallEnough = std::isnan(screen.height()) || screen.height() >= 560;
  return !(room >= 252 && tallEnough);
}

void TolvanScorepad::set(const QStringList& names, const std::array<int, 3>& marks, const GameRules& rules,
                         int width, std::optional<int> soloist, bool compact) {
  _names = names;
  _marks = marks;
  _rules = rules;
  _soloist = soloist;
  _compact = compact;
  const double numberHeight = 19;
  const double nameHeight = QFontMetricsF(bodyFont(11)).height();
  // Adds up the vertical steps of paintEvent and must change with them: 83 plus the name's height
  // with the figure, 36 plus it when compact.
  const double height = 7 + (compact ? 0 : kFigureHeight + 3) + numberHeight + 1 + nameHeight + 9;
  setFixedSize(width, static_cast<int>(std::ceil(height)));
  update();
}

QString TolvanScorepad::cutNameAt(double x) const {
  const double column = columnWidth(width());
  // Columns start at 12 and repeat every column + 14; adding 7 gives each side half of the gap. At
  // width 252 a column is 66 and the step 80, so x = 84 is still seat 0 and x = 86 is seat 1.
  const int seat = static_cast<int>((x - 12 + 7) / (column + 14));
  if (seat < 0 || seat > 2 || seat >= _names.size()) return {};
  // The soloist's dot takes 10 px from the name, as in paintEvent.
  const double room = column - (_soloist && *_soloist == seat ? 10 : 0);
  const QFontMetricsF metrics(bodyFont(11));
  return metrics.horizontalAdvance(_names[seat]) > room ? _names[seat] : QString();
}

// A name cut to its column shows whole in a tooltip.
bool TolvanScorepad::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString name = cutNameAt(help->pos().x());
    // Clears a name still showing from another column.
    if (name.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), name, this);
    return true;
  }
  return QWidget::event(event);
}

void TolvanScorepad::setOnTap(std::function<void()> action) {
  _onTap = std::move(action);
  // An empty action turns the pad back into a plain display that Tab passes by.
  if (_onTap) {
    setAccessibleName(S::of().sheetTitle());
    makeKeyboardFocusable(this);
    setCursor(Qt::PointingHandCursor);
  } else {
    setFocusPolicy(Qt::NoFocus);
    unsetCursor();
  }
}

void TolvanScorepad::mousePressEvent(QMouseEvent* event) {
  if (_onTap && event->button() == Qt::LeftButton) event->accept();  // the release opens the sheet
  else QWidget::mousePressEvent(event);
}

void TolvanScorepad::mouseReleaseEvent(QMouseEvent* event) {
  if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    _onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TolvanScorepad::keyPressEvent(QKeyEvent* event) {
  if (_onTap && isActivationKey(event)) {
    _onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TolvanScorepad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1F, 0x23, 0x15));
  p.setPen(QPen(QColor(0x33, 0x3A, 0x23), 1));
  // The half pixel puts the 1 px border on whole pixels.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  const double column = columnWidth(width());
  const QFont nameFont = bodyFont(11);
  const QFontMetricsF nameMetrics(nameFont);
  for (int seat = 0; seat < 3; ++seat) {
    const double x = 12 + seat * (column + 14);
    double y = 7;
    if (!_compact) {
      // The figure is drawn at the painter's origin and changes pen and brush, so both are put
      // back afterwards.
      p.save();
      p.translate(x, y);
      paintTolvanFigure(p, _marks[seat], QSizeF(column, kFigureHeight), _rules);
      p.restore();
      y += kFigureHeight + 3;
    }
    p.setFont(titleFont(19));
    p.setPen(reachesTolvan(_marks[seat], _rules) ? kRed : kText);
    p.drawText(QRectF(x, y, column, 19), Qt::AlignCenter, QString::number(_marks[seat]));
    y += 19 + 1;
    const bool solo = _soloist && *_soloist == seat;
    const double dotRoom = solo ? 10 : 0;
    const QString name = nameMetrics.elidedText(seat < _names.size() ? _names[seat] : QString(), Qt::ElideRight,
                                                column - dotRoom);
    const double textWidth = nameMetrics.horizontalAdvance(name);
    // Centres dot and name as one group. With a column of 66 and a name of 40 the soloist's dot
    // starts at x + 8 and the name at x + 18; without the dot the name starts at x + 13.
    const double start = x + (column - textWidth - dotRoom) / 2;
    if (solo) {
      p.setPen(Qt::NoPen);
      p.setBrush(kAmber);
      p.drawEllipse(QRectF(start, y + nameMetrics.height() / 2 - 3, 6, 6));
    }
    p.setFont(nameFont);
    p.setPen(kMuted);
    // The extra pixel keeps rounding from clipping the last letter.
    p.drawText(QRectF(start + dotRoom, y, textWidth + 1, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               name);
  }
  paintFocusRing(p, this, QRectF(rect()), 10);
}

}  // namespace tolvan
