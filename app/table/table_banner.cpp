#include "table/table_banner.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tolvan {

QFont plateFont() {
  QFont font("Ropa");
  font.setPixelSize(17);
  font.setBold(true);
  return font;
}

void TextPlate::_show(const QString& text, QColor color, QSizeF padding, QColor fill, QColor outline,
                      double outlineWidth) {
  prepareGeometryChange();
  _text = text;
  _color = color;
  _fill = fill;
  _outline = outline;
  _outlineWidth = outlineWidth;
  const QFontMetricsF metrics(plateFont());
  _size = QSizeF(metrics.horizontalAdvance(text) + padding.width(), metrics.height() + padding.height());
  setVisible(true);
  update();
}

void TextPlate::_clear() {
  _text.clear();
  setVisible(false);
}

// Text measured at one scale can come out wider once the view zooms the
// table; the margin takes that in, so a plate that changes or goes leaves
// none of its old text behind under the next one.
QRectF TextPlate::boundingRect() const {
  const double mx = 4 + _size.width() * 0.08;
  return QRectF(-_size.width() / 2 - mx, -_size.height() / 2 - 4, _size.width() + 2 * mx, _size.height() + 8);
}

void TextPlate::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF plate(-_size.width() / 2, -_size.height() / 2, _size.width(), _size.height());
  painter->setBrush(_fill);
  painter->setPen(_outlineWidth > 0 ? QPen(_outline, _outlineWidth) : QPen(Qt::NoPen));
  painter->drawRoundedRect(plate, 10, 10);
  painter->setFont(plateFont());
  painter->setPen(_color);
  painter->drawText(plate, Qt::AlignCenter, _text);
}

void SeatBubble::show(const QString& text, bool declined) {
  _show(text, declined ? QColor(0xBF, 0xC4, 0xA8) : QColor(Qt::white),
        QSizeF(24, 14), QColor(0x17, 0x1F, 0x10, 0xF2), QColor(), 0);
}

void TableBanner::show(const QString& text) {
  _show(text, QColor(0xF3, 0xF1, 0xE9), QSizeF(32, 16), QColor(0x14, 0x1D, 0x18, 0xE6), QColor(0x2E, 0x40, 0x38),
        1.2);
}

void HandReason::show(const QString& text) {
  _show(text, QColor(0xF3, 0xF1, 0xE9), QSizeF(28, 12), QColor(0x14, 0x1D, 0x18, 0xEE), QColor(0xE0, 0xA8, 0x68),
        1.5);
}

}  // namespace tolvan
