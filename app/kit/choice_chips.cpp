/*
 * Shows labels as chips that wrap into rows, one of them highlighted. _layout is the single source
 * of geometry: painting, hit testing, chipRect and the preferred sizes recompute it, so they agree
 * for a given width. A tap or an arrow key calls setSelected and then the callback; setSelected by
 * itself only repaints.
 */
#include "kit/choice_chips.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/focus_ring.h"
#include "kit/game_skin.h"

namespace tolvan {

namespace {
constexpr int kChipHeight = 36;
constexpr int kGap = 8;
constexpr int kPadding = 16;
}  // namespace

ChoiceChips::ChoiceChips(QStringList labels, int selected, std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent), _labels(std::move(labels)), _selected(selected), _onChosen(std::move(onChosen)) {
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The index is not checked against the labels; one outside them leaves no chip highlighted.
void ChoiceChips::setSelected(int index) {
  if (_selected == index) return;
  _selected = index;
  update();
}

void ChoiceChips::setLabels(const QStringList& labels) {
  _labels = labels;
  updateGeometry();
  update();
}

QList<QRect> ChoiceChips::_layout(int width) const {
  const QFontMetrics metrics(GameSkin::of(this).body(15, QFont::DemiBold));
  QList<QRect> rects;
  int x = 0, y = 0;
  for (const QString& label : _labels) {
    const int w = metrics.horizontalAdvance(label) + 2 * kPadding;
    // In a width of 200, chips of 90 start at 0 and 98; the third would end at 286 and moves to y
    // = 44. The x > 0 test lets a chip wider than the widget keep its row instead of leaving an
    // empty one above.
    if (x > 0 && x + w > width) {
      x = 0;
      y += kChipHeight + kGap;
    }
    rects.append(QRect(x, y, w, kChipHeight));
    x += w + kGap;
  }
  return rects;
}

// An index out of range gives a null rectangle.
QRect ChoiceChips::chipRect(int index) const { return _layout(width()).value(index); }

int ChoiceChips::heightForWidth(int width) const {
  const QList<QRect> rects = _layout(width);
  // QRect's bottom() is the last row inside, hence the 1: two rows give 44 + 36 = 80.
  return rects.isEmpty() ? kChipHeight : rects.last().bottom() + 1;
}

QSize ChoiceChips::sizeHint() const {
  const QList<QRect> rects = _layout(QWIDGETSIZE_MAX);
  return {rects.isEmpty() ? 0 : rects.last().right() + 1, kChipHeight};
}

QSize ChoiceChips::minimumSizeHint() const { return {80, kChipHeight}; }

void ChoiceChips::resizeEvent(QResizeEvent*) {
  // A new width can change the number of rows; the layout is asked again only when the height no
  // longer fits.
  if (height() != heightForWidth(width())) updateGeometry();
}

void ChoiceChips::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(skin.body(15, QFont::DemiBold));
  const QList<QRect> rects = _layout(width());
  for (int i = 0; i < rects.size(); ++i) {
    const QRectF r = QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = i == _selected;
    p.setPen(QPen(on ? skin.accent : skin.lineColor, 1));
    p.setBrush(on ? skin.accent : skin.panelColors[0]);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(on ? skin.onAccent : skin.textColor);
    p.drawText(r, Qt::AlignCenter, _labels[i]);
    if (on) paintFocusRing(p, this, QRectF(rects[i]), rects[i].height() / 2.0);
  }
}

void ChoiceChips::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
  const int next = _selected + step;
  // The ends do not wrap round: a step past the first or last chip goes to QWidget like any other
  // key.
  if (step == 0 || next < 0 || next >= _labels.size()) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Selected first, so a callback that reads selected() gets the new index.
  setSelected(next);
  if (_onChosen) _onChosen(next);
}

void ChoiceChips::mouseReleaseEvent(QMouseEvent* event) {
  const QList<QRect> rects = _layout(width());
  for (int i = 0; i < rects.size(); ++i) {
    // A release in a gap chooses nothing, while one on the selected chip still reports it.
    if (!rects[i].contains(event->position().toPoint())) continue;
    setSelected(i);
    if (_onChosen) _onChosen(i);
    return;
  }
}

}  // namespace tolvan
