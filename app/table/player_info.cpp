/*
 * Lays out and paints a label whose origin is the top-left corner of its score box. The setters
 * for name, score, soloist and maximum width store their value and run _relay, which fits the name
 * into the room left and updates the total width. A new score also resizes the box, which shifts
 * nameX and so the room for the name. Painting works from these stored sizes.
 */
#include "table/player_info.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tolvan {

namespace {
const QColor kBox(0x16, 0x1D, 0x0D, 0xE6);
const QColor kBadge(0x8A, 0x5A, 0x22, 0xE6);
const QColor kHighlight(0xE0, 0xA8, 0x68, 0x99);
// The score is the round's card points, never marks: a small card stands before it.
constexpr double kCardMarkWidth = 13;
}  // namespace

QFont PlayerInfo::labelFont() {
  QFont font("Ropa");
  font.setPixelSize(15);
  return font;
}

PlayerInfo::PlayerInfo() {
  // Gives the box a real width and height before any score arrives.
  setScore(0);
}

void PlayerInfo::setName(const QString& name) {
  _name = name;
  _relay();
}

void PlayerInfo::setScore(int points) {
  _score = QString::number(points);
  const QFontMetricsF metrics(labelFont());
  prepareGeometryChange();
  // The 4 is 2 px on either side of the contents; paint starts the digits at 2 + kCardMarkWidth.
  _boxWidth = kCardMarkWidth + metrics.horizontalAdvance(_score) + 4;
  _boxHeight = metrics.height() + 4;
  _relay();
}

void PlayerInfo::setSoloist(bool soloist) {
  _soloist = soloist;
  _relay();
}

void PlayerInfo::setMaxWidth(std::optional<double> width) {
  _maxWidth = width;
  _relay();
}

void PlayerInfo::setHighlighted(bool on) {
  if (_highlighted == on) return;
  _highlighted = on;
  update();
}

// The soloist's dot takes 8 px from _boxWidth + 6, so 20 leaves 6 px between dot and name.
double PlayerInfo::nameX() const { return _boxWidth + (_soloist ? 20 : 6); }

QString PlayerInfo::ellipsised(const QString& name, double available, const QFont& font) {
  if (available <= 0) return {};
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(name) <= available) return name;
  // Starts one character short, as the full name has already failed, and works down, so the first
  // prefix that fits is the longest.
  for (int n = static_cast<int>(name.size()) - 1; n >= 1; --n) {
    QString prefix = name.left(n);
    while (prefix.endsWith(' ')) prefix.chop(1);
    const QString text = prefix + QString::fromUtf8("…");
    if (metrics.horizontalAdvance(text) <= available) return text;
  }
  return {};
}

void PlayerInfo::_relay() {
  prepareGeometryChange();
  const QFont font = labelFont();
  // The limit counts from the label's left edge: with a limit of 100 and nameX at 40, the name
  // gets 60.
  _shownName = _maxWidth ? ellipsised(_name, *_maxWidth - nameX(), font) : _name;
  _width = nameX() + QFontMetricsF(font).horizontalAdvance(_shownName);
  setToolTip(_shownName == _name ? QString() : _name);
  update();
}

// The margin is the area the highlight fills. It is included even while the highlight is off, so
// setHighlighted needs no geometry change.
QRectF PlayerInfo::boundingRect() const { return QRectF(-6, -3, _width + 12, _boxHeight + 6); }

void PlayerInfo::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  if (_highlighted) painter->fillRect(QRectF(-6, -3, _width + 12, _boxHeight + 6), kHighlight);
  painter->fillRect(QRectF(0, 0, _boxWidth, _boxHeight), kBox);
  painter->setFont(labelFont());
  painter->setPen(Qt::white);
  const QFontMetricsF metrics(labelFont());
  // Two small cards, fanned: what the number counts.
  painter->save();
  const double cardHeight = std::min(10.0, _boxHeight - 8);
  // The middle of the card's left edge lies at the origin, so rotate turns the card about that
  // point.
  const QRectF card(0, -cardHeight / 2, 6.5, cardHeight);
  painter->setPen(QPen(kBox, 0.8));
  painter->setBrush(QColor(0xF2, 0xEF, 0xE2, 0xD0));
  for (const auto& [x, angle] : {std::pair{4.5, -12.0}, std::pair{7.0, 10.0}}) {
    painter->save();
    painter->translate(x, _boxHeight / 2 + 0.5);
    painter->rotate(angle);
    painter->drawRoundedRect(card, 1.2, 1.2);
    painter->restore();
  }
  painter->restore();
  painter->drawText(QPointF(2 + kCardMarkWidth, 2 + metrics.ascent()), _score);
  if (_soloist) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(kBadge);
    painter->drawEllipse(QRectF(_boxWidth + 6, _boxHeight / 2 - 4, 8, 8));
    painter->setPen(Qt::white);
  }
  // A soft shadow keeps the name readable on the brightest felts.
  painter->setPen(QColor(0, 0, 0, 120));
  painter->drawText(QPointF(nameX() + 1, 3 + metrics.ascent()), _shownName);
  painter->setPen(Qt::white);
  painter->drawText(QPointF(nameX(), 2 + metrics.ascent()), _shownName);
}

}  // namespace tolvan
