/*
 * Places two children side by side when both fit at their natural widths, and one under the other
 * when they don't. Measuring and placing share the same child sizes and the same fit test, so the
 * height reported for a width is the height the children then fill. Index 0 is the label and index
 * 1 the value, which rests on the order the constructor adds them in.
 */
#include "kit/label_and_value.h"

#include <QWidget>

namespace tolvan {

LabelAndValue::LabelAndValue(QWidget* label, QWidget* value, QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  addWidget(label);
  addWidget(value);
}

// Deletes the layout items only; the widgets inside them belong to their parent widget.
LabelAndValue::~LabelAndValue() {
  while (!_items.isEmpty()) delete _items.takeFirst();
}

void LabelAndValue::addItem(QLayoutItem* item) { _items.append(item); }
int LabelAndValue::count() const { return int(_items.size()); }
QLayoutItem* LabelAndValue::itemAt(int index) const { return index >= 0 && index < _items.size() ? _items[index] : nullptr; }
QLayoutItem* LabelAndValue::takeAt(int index) {
  return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// A child laid out loosely within maxWidth: its natural width, capped, and the
// height it needs at that width.
QSize LabelAndValue::_childSize(int index, int maxWidth) const {
  QLayoutItem* item = _items.value(index);
  // A missing or hidden child measures 0 x 0.
  if (!item || item->isEmpty()) return {0, 0};
  const int w = std::min(item->sizeHint().width(), maxWidth);
  const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
  return {std::max(w, 0), h};
}

// A 100 px label and a 180 px value need 100 + 12 + 180 = 292 px; at 291 they stack. A child
// capped to the full width never shares the line, since the gap alone then overflows it.
bool LabelAndValue::fitsOneLine(int width) const {
  const QSize label = _childSize(0, width), value = _childSize(1, width);
  return label.width() + kSpacing + value.width() <= width;
}

int LabelAndValue::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right();
  const QSize label = _childSize(0, inner), value = _childSize(1, inner);
  const int h = fitsOneLine(inner) ? std::max(label.height(), value.height())
                                   : label.height() + kRunSpacing + value.height();
  return h + m.top() + m.bottom();
}

QSize LabelAndValue::sizeHint() const {
  const QSize label = _childSize(0, QWIDGETSIZE_MAX), value = _childSize(1, QWIDGETSIZE_MAX);
  const QMargins m = contentsMargins();
  return {label.width() + kSpacing + value.width() + m.left() + m.right(),
          std::max(label.height(), value.height()) + m.top() + m.bottom()};
}

// The wider child sets the width, as the two can stack; the real height comes from heightForWidth.
QSize LabelAndValue::minimumSize() const {
  int w = 0;
  for (QLayoutItem* item : _items) w = std::max(w, item->minimumSize().width());
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), 0};
}

void LabelAndValue::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect r = rect.marginsRemoved(contentsMargins());
  const QSize label = _childSize(0, r.width()), value = _childSize(1, r.width());
  const bool rtl = (parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight) == Qt::RightToLeft;
  // QRect::right() is the last pixel inside, hence the + 1: in a 300 px wide r starting at 0, an
  // 80 px value at the right edge starts at 299 + 1 - 80 = 220.
  const auto startX = [&](int w) { return rtl ? r.right() + 1 - w : r.left(); };
  const auto endX = [&](int w) { return rtl ? r.left() : r.right() + 1 - w; };
  if (fitsOneLine(r.width())) {
    // Both tops on the line's top.
    if (_items.size() > 0) _items[0]->setGeometry(QRect(startX(label.width()), r.top(), label.width(), label.height()));
    if (_items.size() > 1) _items[1]->setGeometry(QRect(endX(value.width()), r.top(), value.width(), value.height()));
  } else {
    if (_items.size() > 0) _items[0]->setGeometry(QRect(startX(label.width()), r.top(), label.width(), label.height()));
    if (_items.size() > 1) {
      _items[1]->setGeometry(
          QRect(startX(value.width()), r.top() + label.height() + kRunSpacing, value.width(), value.height()));
    }
  }
}

}  // namespace tolvan
