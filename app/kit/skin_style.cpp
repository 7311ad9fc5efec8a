/*
 * Turns the skin's colours into one style sheet for standard widgets and paints the switch and
 * spinner by hand. The switch draws everything from _position, which runs from 0 for off to 1 for
 * on. Setting the state in code jumps _position to its end, while a click or key animates it
 * there. The spinner advances its angle on a timer. Both widgets change a number and call
 * update(), leaving the drawing to paintEvent.
 */
#include "kit/skin_style.h"

#include <QKeyEvent>
#include <QPainter>

#include "kit/focus_ring.h"

namespace tolvan {

QString skinStyleSheet(const GameSkin& skin) {
  const QString text = skin.textColor.name(), muted = skin.mutedColor.name(), line = skin.lineColor.name(),
                dialog = skin.dialogColor.name(), accent = skin.accent.name(), panel = skin.panelColors[0].name();
  // The places are numbered in the order of the arguments to arg: %1 text, %2 muted, %3 line, %4
  // dialog, %5 accent, %6 panel. A new colour needs a new number at the end, or the existing rules
  // change colour.
  return QString(R"(
QWidget { color: %1; }
QToolTip { background: %4; color: %1; border: 1px solid %3; border-radius: 6px; padding: 5px 8px; font-size: 13px; }
QComboBox { background: %6; color: %1; border: 1px solid %3; border-radius: 10px; padding: 5px 30px 5px 12px;
            font-size: 14px; min-height: 22px; }
QComboBox:hover { border-color: %5; }
QComboBox:focus { border-color: %5; }
QComboBox::drop-down { border: none; width: 26px; }
QComboBox::down-arrow { image: url(:/assets/ui/chevron_down.svg); width: 12px; height: 12px; }
QComboBox QAbstractItemView { background: %4; color: %1; border: 1px solid %3; border-radius: 8px; padding: 4px;
                              selection-background-color: %5; selection-color: white; outline: none; }
QLineEdit { background: %6; color: %1; border: 1px solid %3; border-radius: 10px; padding: 7px 10px;
            selection-background-color: %5; font-size: 15px; }
QLineEdit:focus { border-color: %5; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }
QScrollBar::handle:vertical { background: %3; border-radius: 4px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: %2; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 10px; }
QScrollBar::handle:horizontal { background: %3; border-radius: 4px; min-width: 32px; }
QProgressBar { background: %6; border: 1px solid %3; border-radius: 6px; height: 10px; text-align: center; }
QProgressBar::chunk { background: %5; border-radius: 5px; }
)")
      .arg(text, muted, line, dialog, accent, panel);
}

SkinSwitch::SkinSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  makeKeyboardFocusable(this);
  setFixedSize(52, 32);
  _slide.setDuration(140);
  _slide.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _position = v.toDouble();
    update();
  });
}

// Qt calls this from setChecked. Stopping the slide first keeps a running animation from moving
// the thumb away from the state just set.
void SkinSwitch::checkStateSet() {
  _slide.stop();
  _position = isChecked() ? 1 : 0;
  update();
}

void SkinSwitch::nextCheckState() {
  QAbstractButton::nextCheckState();
  _slide.stop();
  _slide.setStartValue(_position);
  _slide.setEndValue(isChecked() ? 1.0 : 0.0);
  _slide.start();
}

void SkinSwitch::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  const QColor on(0xE0A868);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(2, 6, 48, 20);
  const QColor trackOff = skin.lineColor;
  QColor trackColor = on.darker(160);
  // Blends each channel in a straight line from the off colour at _position 0 to the darkened on
  // colour at 1. Since _position stays within that range, the channels stay valid for fromRgbF.
  trackColor = QColor::fromRgbF(trackOff.redF() + (trackColor.redF() - trackOff.redF()) * _position,
                                trackOff.greenF() + (trackColor.greenF() - trackOff.greenF()) * _position,
                                trackOff.blueF() + (trackColor.blueF() - trackOff.blueF()) * _position);
  p.setPen(Qt::NoPen);
  p.setBrush(trackColor);
  p.drawRoundedRect(track, 10, 10);
  // The thumb's 24 px box starts at x = 4 when off and x = 24 when on; the 1 px inset below makes
  // the visible disc 22 px wide.
  const double x = 4 + _position * 20;
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawEllipse(QRectF(x - 2, 3.5, 28, 28));
  p.setBrush(_position > 0.5 ? on : skin.mutedColor);
  p.drawEllipse(QRectF(x, 2, 24, 24).adjusted(1, 1, -1, -1));
  paintFocusRing(p, this, QRectF(0, 3, 52, 26), 13);
}

void SkinSwitch::keyPressEvent(QKeyEvent* event) {
  if (isActivationKey(event)) {
    // click() flips the state and emits clicked, just as the mouse does. Returning here keeps the
    // base class from handling the same key again.
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

Spinner::Spinner(QColor color, QWidget* parent) : QWidget(parent), _color(color) {
  setFixedSize(40, 40);
  startTimer(16);
}

void Spinner::timerEvent(QTimerEvent*) {
  // Six degrees every 16 ms make a full turn in 60 ticks, a little under a second. The remainder
  // keeps the angle between 0 and 354.
  _angle = (_angle + 6) % 360;
  update();
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // 4 px on the usual 40 px ring; thinner on smaller ones.
  const double pen = std::max(2.0, width() / 10.0);
  p.setPen(QPen(_color, pen, Qt::SolidLine, Qt::RoundCap));
  // drawArc counts in sixteenths of a degree, anticlockwise, so the negated start turns the ring
  // clockwise. The 270 degree span leaves a quarter open. Half the pen falls outside the path, and
  // the inset keeps it within the widget.
  p.drawArc(QRectF(rect()).adjusted(pen, pen, -pen, -pen), -_angle * 16, 270 * 16);
}

}  // namespace tolvan
