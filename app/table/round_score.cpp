/*
 * Measures and paints a two-column score panel. Texts come in through set, and _relay derives the
 * panel size from them and the fonts. The origin is the bottom-right corner, so a larger panel
 * grows up and to the left. The column widths and gaps are worked out in both _relay and paint, so
 * a change to one must be made in the other.
 */
#include "table/round_score.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace tolvan {

namespace {

QFont pointsFont() {
  QFont font("Aeromatics");
  font.setPixelSize(21);
  return font;
}

QFont labelFont() {
  QFont font("Ropa");
  font.setPixelSize(11);
  return font;
}

QFont titleFont() {
  QFont font = labelFont();
  // Letter spacing adds to the measured width, so the title has to be measured with this font and
  // not with labelFont.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  return font;
}

double widthOf(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// Points are set with a line height of 1.0: the font's pixel size.
double pointsHeight() { return pointsFont().pixelSize(); }

}  // namespace

void RoundScoreBoard::set(const QString& pairLabel, int pairPoints, const QString& soloLabel, int soloPoints,
                          const QString& title, bool visible) {
  setVisible(visible);
  // Hiding keeps the old texts and size, so pairPointsText still returns the points last shown.
  if (!visible) return;
  _title = title;
  _soloLabel = soloLabel;
  _soloPoints = QString::number(soloPoints);
  _pairLabel = pairLabel;
  _pairPoints = QString::number(pairPoints);
  _relay();
}

void RoundScoreBoard::_relay() {
  prepareGeometryChange();
  const double w1 = std::max(widthOf(pointsFont(), _soloPoints), widthOf(labelFont(), _soloLabel));
  const double w2 = std::max(widthOf(pointsFont(), _pairPoints), widthOf(labelFont(), _pairLabel));
  const double inner = w1 + 14 + w2;
  const double titleHeight = QFontMetricsF(titleFont()).height();
  const double labelHeight = QFontMetricsF(labelFont()).height();
  // The 24 is 12 px on either side: columns of 40 and 30 make inner 84, and with a shorter title
  // the panel is 108 wide. In the height, 7 lies above the title, 5 below it, 1 between points and
  // label, and 9 at the bottom.
  _size = QSizeF(std::max(widthOf(titleFont(), _title), inner) + 24,
                 titleHeight + 5 + pointsHeight() + 1 + labelHeight + 7 + 9);
  update();
}

QRectF RoundScoreBoard::boundingRect() const {
  return QRectF(-_size.width() - 1, -_size.height() - 1, _size.width() + 2, _size.height() + 2);
}

void RoundScoreBoard::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  // Puts the origin at the panel's top-left corner, so the rest of paint can count from 0.
  painter->translate(-_size.width(), -_size.height());
  painter->setBrush(QColor(0x1F, 0x23, 0x15));
  painter->setPen(QPen(QColor(0x33, 0x3A, 0x23), 1));
  // The inset is half the pen width, which keeps the whole outline within _size.
  painter->drawRoundedRect(QRectF(0.5, 0.5, _size.width() - 1, _size.height() - 1), 10, 10);

  const double titleHeight = QFontMetricsF(titleFont()).height();
  painter->setFont(titleFont());
  painter->setPen(QColor(0xA9, 0xAE, 0x92));
  painter->drawText(QRectF(0, 7, _size.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, _title);

  const double w1 = std::max(widthOf(pointsFont(), _soloPoints), widthOf(labelFont(), _soloLabel));
  const double w2 = std::max(widthOf(pointsFont(), _pairPoints), widthOf(labelFont(), _pairLabel));
  const double inner = w1 + 14 + w2;
  const double top = titleHeight + 7 + 5;
  const double labelHeight = QFontMetricsF(labelFont()).height();
  auto column = [&](double x, double w, const QString& points, const QString& label, QColor color) {
    painter->setFont(pointsFont());
    painter->setPen(color);
    painter->drawText(QRectF(x, top, w, pointsHeight()), Qt::AlignHCenter | Qt::AlignVCenter, points);
    painter->setFont(labelFont());
    painter->setPen(QColor(0xA9, 0xAE, 0x92));
    painter->drawText(QRectF(x, top + pointsHeight() + 1, w, labelHeight), Qt::AlignHCenter | Qt::AlignTop, label);
  };
  // This is 12 when the columns set the panel's width; under a wider title it centres them.
  const double x0 = (_size.width() - inner) / 2;
  column(x0, w1, _soloPoints, _soloLabel, QColor(0xE0, 0xA8, 0x68));
  column(x0 + w1 + 14, w2, _pairPoints, _pairLabel, QColor(0xF2, 0xEF, 0xE2));
}

}  // namespace tolvan
