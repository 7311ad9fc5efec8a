/*
 * Lays out and paints a plate centred on the item's origin: title on top, a row of cards in the
 * middle, caption at the bottom. The show method measures texts and cards, settles the plate size
 * and builds the cards as child items. That leaves paint with the plate and the two texts, placed
 * from the stored size and title height.
 */
#include "table/last_trick_view.h"

#include <QFontMetricsF>
#include <QPainter>

#include "table/table_banner.h"

namespace tolvan {

namespace {
constexpr double kPadding = 16;
constexpr double kGap = 14;
constexpr double kTagRoom = 14;
constexpr double kCardScale = 0.8;  // of the table's cards
}  // namespace

LastTrickView::LastTrickView(TableArt art) : _art(std::move(art)) { setVisible(false); }

void LastTrickView::show(const LastTrickShown& shown, double s, double minWidth) {
  prepareGeometryChange();
  _shown = shown;
  // Deleting a QGraphicsItem also takes it out of its parent and scene, so the old row is gone
  // before the new one is built.
  for (CardComponent* c : _cards) delete c;
  _cards.clear();
  const double cs = s * kCardScale;
  const QFontMetricsF metrics(plateFont());
  _titleHeight = metrics.height();
  const int n = static_cast<int>(shown.plays.size());
  // Three cards at s = 1 give 3 * 72 + 2 * 14 = 244. The max keeps an empty list from getting a
  // negative gap.
  const double rowWidth = n * 90 * cs + std::max(0, n - 1) * kGap;
  const double textWidth = std::max(metrics.horizontalAdvance(shown.title), metrics.horizontalAdvance(shown.caption));
  const double width = std::max(std::max(rowWidth, textWidth) + 2 * kPadding, minWidth);
  const double cardsTop = kPadding + _titleHeight + 10;
  _size = QSizeF(width, cardsTop + 135 * cs + kTagRoom + 8 + _titleHeight + kPadding);
  for (int i = 0; i < n; ++i) {
    auto* c = new CardComponent(shown.plays[i].first, _art, cs);
    c->setParentItem(this);
    c->setBackVisible(false);
    c->setSeatTag(shown.plays[i].second);
    // A winner index outside plays rings no card.
    c->setFocusMark(i == shown.winner);
    // Centres the row even where the texts or minWidth make the plate wider than the cards need.
    c->setPos(-width / 2 + (width - rowWidth) / 2 + i * (90 * cs + kGap), -_size.height() / 2 + cardsTop);
    _cards.push_back(c);
  }
  setVisible(true);
  update();
}

QRectF LastTrickView::boundingRect() const {
  return QRectF(-_size.width() / 2 - 2, -_size.height() / 2 - 2, _size.width() + 4, _size.height() + 4);
}

void LastTrickView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF plate(-_size.width() / 2, -_size.height() / 2, _size.width(), _size.height());
  painter->setBrush(QColor(0x14, 0x1D, 0x18));
  painter->setPen(QPen(QColor(0x2E, 0x40, 0x38), 1.2));
  painter->drawRoundedRect(plate, 10, 10);
  painter->setFont(plateFont());
  painter->setPen(QColor(0xE0, 0xA8, 0x68));
  painter->drawText(QRectF(plate.left(), plate.top() + kPadding, plate.width(), _titleHeight), Qt::AlignCenter,
                    _shown.title);
  painter->setPen(QColor(0xF3, 0xF1, 0xE9));
  painter->drawText(QRectF(plate.left(), plate.bottom() - kPadding - _titleHeight, plate.width(), _titleHeight),
                    Qt::AlignCenter, _shown.caption);
}

}  // namespace tolvan
