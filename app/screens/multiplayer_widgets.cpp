/*
 * Paints three small widgets by hand in the current skin: the clickable table code, a seat of the
 * lobby and a pill of text with an optional spinner. The code and the pill measure their text to
 * find their size, while a seat row has a fixed height and shortens a name that does not fit.
 * Measuring and painting use the same fonts and offsets, so a change to one has to be made in the
 * other.
 */
#include "screens/multiplayer_widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/focus_ring.h"
#include "kit/game_skin.h"
#include "kit/icons.h"
#include "kit/skin_style.h"

namespace tolvan {

// The table code.

RoomCode::RoomCode(QString code, std::function<void()> onCopy, QWidget* parent)
    : QWidget(parent), _code(std::move(code)), _onCopy(std::move(onCopy)) {
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Fixed once, which is enough because the code is set only in the constructor.
  setFixedHeight(sizeHint().height());
}

QFont RoomCode::_font() const { return GameSkin::of(this).title(40, QFont::Black, 6); }

QSize RoomCode::sizeHint() const {
  const QFontMetrics metrics(_font());
  // The text, a gap of 12 and 28 for the copy icon; paintEvent uses the same sum to centre them.
  return {metrics.horizontalAdvance(_code) + 12 + 28, metrics.height() + 8};
}

void RoomCode::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont font = _font();
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(_code);
  // Centres text and icon as one block: in a width of 400 with text 200 wide, left is (400 - 240)
  // / 2 = 80 and the icon starts at 292.
  const double left = (width() - (textWidth + 12 + 28)) / 2.0;
  p.setFont(font);
  p.setPen(skin.accent);
  p.drawText(QRectF(left, 0, textWidth + 6, height()), Qt::AlignVCenter | Qt::AlignLeft, _code);
  paintIcon(p, Icon::copy, QRectF(left + textWidth + 12, (height() - 26) / 2.0, 26, 26), skin.mutedColor);
  paintFocusRing(p, this, QRectF(left - 8, 0, textWidth + 12 + 28 + 16, height()), 10);
}

void RoomCode::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event) && _onCopy) {
    _onCopy();
    return;
  }
  // Other keys, and the activation key when there is no callback, get the default handling.
  QWidget::keyPressEvent(event);
}

void RoomCode::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the widget counts, so sliding off before letting go cancels the copy.
  if (rect().contains(event->position().toPoint()) && _onCopy) _onCopy();
}

// One seat of the lobby.

SeatRow::SeatRow(SeatRowData data, QWidget* parent) : QWidget(parent), _data(std::move(data)) {
  setFixedHeight(52);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The name is painted and not held in a label, so a screen reader would not find it otherwise.
  setAccessibleName(_data.name);
}

void SeatRow::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the outer half of the border, which is 2 wide on the person's own
  // row.
  const QRectF box = QRectF(rect()).adjusted(1, 3, -1, -3);
  p.setPen(_data.you ? QPen(skin.accent, 2) : QPen(skin.lineColor, 1));
  p.setBrush(skin.panelColors[1]);
  p.drawRoundedRect(box, 10, 10);

  const QRectF badge(box.left() + 10, box.center().y() - 15, 30, 30);
  p.setPen(Qt::NoPen);
  p.setBrush(_data.you ? skin.accent : skin.panelColors[0]);
  p.drawEllipse(badge);
  p.setPen(_data.you ? skin.onAccent : skin.textColor);
  p.setFont(skin.body(15, QFont::Bold));
  p.drawText(badge, Qt::AlignCenter, QString::number(_data.serverSeat + 1));

  // The right end of the space for the name. Each mark moves it 30 to the left, so a computer's
  // icon sits beside the host's star and the name gives way to both.
  double right = box.right() - 12;
  if (_data.host) {
    paintIcon(p, Icon::star, QRectF(right - 22, box.center().y() - 11, 22, 22), QColor(0xE0A868));
    right -= 30;
  }
  if (_data.computer) {
    paintIcon(p, Icon::robot, QRectF(right - 22, box.center().y() - 11, 22, 22), skin.mutedColor);
    right -= 30;
  }
  p.setPen(skin.textColor);
  p.setFont(skin.body(16, _data.you ? QFont::Bold : QFont::Normal));
  // In a row 400 wide, a host's name runs from 53 for 298 pixels, ending 6 short of right, which
  // is then 357.
  const QRectF nameBox(badge.right() + 12, box.top(), right - badge.right() - 18, box.height());
  p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(p.font()).elidedText(_data.name, Qt::ElideRight, static_cast<int>(nameBox.width())));
}

// The reconnecting banner.

ReconnectingBanner::ReconnectingBanner(QWidget* parent) : QWidget(parent) {
  // Clicks pass through the pill to what lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _spinner = new Spinner(QColor(0xE0A868), this);
  _spinner->setFixedSize(16, 16);
}

// Resizes the pill to its text but leaves its position alone, so a caller that centres it has to
// move it afterwards.
void ReconnectingBanner::setText(const QString& text) {
  _text = text;
  const QFontMetrics metrics(GameSkin::of(this).body(15, QFont::DemiBold));
  resize(_textLeft() + metrics.horizontalAdvance(_text) + 18, 40);
  _spinner->move(16, (height() - _spinner->height()) / 2);
  update();
}

void ReconnectingBanner::setSpinning(bool spinning) {
  _spinning = spinning;
  _spinner->setVisible(spinning);
  // The text starts elsewhere without a spinner, so the width is worked out again.
  setText(_text);
}

// With a spinner: 16 before it, 16 for it and 10 after, 42 in all. Without one, 18, the same as
// the space after the text.
int ReconnectingBanner::_textLeft() const { return _spinning ? 16 + 16 + 10 : 18; }

void ReconnectingBanner::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 210));
  // A radius of half the height makes the ends full half circles.
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.setPen(skin.textColor);
  p.setFont(skin.body(15, QFont::DemiBold));
  p.drawText(QRectF(_textLeft(), 0, width() - _textLeft(), height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
}

}  // namespace tolvan
