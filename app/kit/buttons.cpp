/*
 * Paints the raised buttons and turns mouse and key input into calls of their actions.
 * RaisedButton owns the pressed state and the animation that moves _depth; a finished tap or an
 * activation key ends in the subclass's _onTap. The guarded buttons pass the tap through the
 * base's _guard, and AccentButton also runs an asynchronous action during which it is disabled.
 * Each paintEvent derives the face's position from the press state, and the label fonts and
 * margins there have to agree with the widths computed in sizeHint.
 */
#include "kit/buttons.h"

#include <QAccessible>
#include <QDebug>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "async/launch.h"
#include "core/qt_executor.h"
#include "kit/focus_ring.h"
#include "kit/game_skin.h"

namespace tolvan {
namespace {

constexpr int kPressMs = 60;

// A face over its lip: the lip shows lipDepth below the face and disappears as
// the face sinks onto it (depth 0 up … 1 down).
void paintRaised(QPainter& p, const QRectF& bounds, const QList<QColor>& face, const QColor& lip, double lipDepth,
                 double radius, double depth) {
  p.setRenderHint(QPainter::Antialiasing);
  // With bounds 62 high and a lip of 6, the face is 56 high. At depth 0 it spans 0 … 56 and leaves
  // the lip visible below; at depth 1 it spans 6 … 62 and covers the lip exactly.
  const QRectF faceRect(bounds.left(), bounds.top() + lipDepth * depth, bounds.width(), bounds.height() - lipDepth);
  const QRectF lipRect(bounds.left(), bounds.top() + lipDepth, bounds.width(), bounds.height() - lipDepth);
  p.setPen(Qt::NoPen);
  p.setBrush(lip);
  p.drawRoundedRect(lipRect, radius, radius);
  QLinearGradient g(faceRect.topLeft(), faceRect.bottomLeft());
  // Spreads the colours evenly, three of them at 0, 0.5 and 1. A single colour is placed at 0, as
  // the division would otherwise be by zero.
  for (int i = 0; i < face.size(); ++i) g.setColorAt(face.size() == 1 ? 0 : double(i) / (face.size() - 1), face[i]);
  p.setBrush(g);
  p.drawRoundedRect(faceRect, radius, radius);
  // A faint highlight along the top edge gives the face its bevel.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  // The half pixel inset keeps the 1 px outline within the face.
  p.drawRoundedRect(faceRect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void paintLabel(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                const QColor& shadow) {
  p.setFont(font);
  // Shortened once, so the shadow and the text above it show the same string.
  const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width()));
  p.setPen(shadow);
  p.drawText(box.translated(0, 1.5), Qt::AlignCenter, shown);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, shown);
}

}  // namespace

RaisedButton::RaisedButton(QString label, bool guarded, QWidget* parent)
    : QWidget(parent), _guarded(guarded), _label(std::move(label)) {
  makeKeyboardFocusable(this);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(_label);
  _animation.setDuration(kPressMs);
  connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _depth = v.toDouble();
    update();
  });
}

void RaisedButton::setLabel(const QString& label) {
  _label = label;
  setAccessibleName(label);
  updateGeometry();
  update();
}

// Decides only whether the face sinks. A release calls _onTap regardless, so a subclass has to
// refuse unwanted taps there too.
bool RaisedButton::_canPress() const { return !_guarded || _guard.armed(); }

void RaisedButton::_setPressed(bool on) {
  if (_pressed == on) return;
  _pressed = on;
  // Restarts from the current depth, not from an end point: a release at depth 0.4 runs from 0.4
  // to 0, so a quick tap doesn't make the face jump.
  _animation.stop();
  _animation.setStartValue(_depth);
  _animation.setEndValue(on ? 1.0 : 0.0);
  _animation.start();
}

void RaisedButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (_canPress()) _setPressed(true);
}

void RaisedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Comes before the bounds check, so the face rises even when the pointer was dragged off and no
  // tap follows.
  _setPressed(false);
  if (!rect().contains(event->position().toPoint())) return;  // a cancelled touch
  _onTap();
}

void RaisedButton::keyPressEvent(QKeyEvent* event) {
  // A key fires the tap without sinking the face. Other keys go to QWidget, which leaves them for
  // the parent.
  if (isActivationKey(event)) {
    _onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Accent button.

AccentButton::AccentButton(QString label, Action action, QWidget* parent)
    : RaisedButton(std::move(label), true, parent), _action(std::move(action)) {
  setFixedHeight(62);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Adds 32 to a width that already holds the margins: a label 100 px wide shows whole at 132, and
// the hint is 164.
QSize AccentButton::sizeHint() const { return {wholeLabelWidth() + 32, 62}; }

// The label's box keeps 16 px on either side (paintEvent).
int AccentButton::wholeLabelWidth() const {
  // Must be the font that paintEvent uses, or the width would not fit the drawn label.
  const QFont f = GameSkin::of(this).title(20, QFont::Black, 1.2);
  return QFontMetrics(f).horizontalAdvance(label()) + 32;
}

bool AccentButton::_canPress() const { return !_busy && RaisedButton::_canPress(); }

void AccentButton::_onTap() {
  // Checked before the guard, so a tap during a running action never reaches it.
  if (_busy) return;
  _guard.fireOnTap([this] { launch(uiExecutor(), _run()); });
}

Task<void> AccentButton::_run() {
  // The action may outlive the button, for example when it closes the page that holds it. After
  // the co_await no member may be touched until self has been checked; if the button is gone, a
  // caught error is dropped with it.
  QPointer<AccentButton> self(this);
  _busy = true;
  setEnabled(false);  // ignores touches and reads as disabled to accessibility
  update();
  // Kept until after the reset, so success and failure share the same path back to idle and slots
  // on failed() find the button enabled.
  std::exception_ptr error;
  try {
    co_await _action();
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  _busy = false;
  setEnabled(true);
  update();
  if (error) {
    try {
      // Rethrown only to learn its type: a std::exception supplies its message, anything else a
      // fixed text.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      emit failed(QString::fromUtf8(e.what()));
    } catch (...) {
      emit failed("unknown error");
    }
  }
}

void AccentButton::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  if (_busy) p.setOpacity(0.45);
  const auto face = skin.accentFace();
  paintRaised(p, rect(), {face[0], face[1], face[2]}, skin.accentLip, 6, skin.cornerRadius, _pressDepth());
  // The box is the face's 56 px height and moves down with it, so the label sinks along with the
  // face.
  const QRectF labelBox(16, 6 * _pressDepth(), width() - 32, 56);
  paintLabel(p, labelBox, label(), skin.title(20, QFont::Black, 1.2), skin.onAccent, skin.labelShadow);
  paintFocusRing(p, this, rect(), skin.cornerRadius);
}

// Pill button.

PillButton::PillButton(QString label, std::function<void()> action, bool destructive, QWidget* parent)
    : RaisedButton(std::move(label), true, parent), _action(std::move(action)), _destructive(destructive) {
  setFixedHeight(62);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// 48 leaves 16 px more than the margins in paintEvent: a 100 px label gets a 148 px button and a
// 116 px label box.
QSize PillButton::sizeHint() const {
  const QFont f = GameSkin::of(this).title(17, QFont::Black, 0.8);
  return {QFontMetrics(f).horizontalAdvance(label()) + 48, 62};
}

void PillButton::_onTap() { _guard.fireOnTap(_action); }

void PillButton::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  QList<QColor> face;
  QColor lip = skin.accentLip;
  if (_destructive) {
    face = {skin.warmColor, mixTowardBlack(skin.warmColor, 0.2), mixTowardBlack(skin.warmColor, 0.4)};
    lip = mixTowardBlack(skin.warmColor, 0.62);
  } else {
    const auto f = skin.accentFace();
    face = {f[0], f[1], f[2]};
  }
  // For the height of 62 the radius is 28, half of the 56 px face, which makes the ends full
  // semicircles.
  paintRaised(p, rect(), face, lip, 6, height() / 2.0 - 3, _pressDepth());
  const QRectF labelBox(16, 6 * _pressDepth(), width() - 32, 56);
  paintLabel(p, labelBox, label(), skin.title(17, QFont::Black, 0.8), skin.onAccent, skin.labelShadow);
  paintFocusRing(p, this, rect(), height() / 2.0 - 3);
}

// Dialog button.

DialogButton::DialogButton(QString label, std::function<void()> action, QWidget* parent)
    : RaisedButton(std::move(label), true, parent), _action(std::move(action)) {
  setFixedHeight(38);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DialogButton::sizeHint() const {
  return {QFontMetrics(GameSkin::of(this).body(15, QFont::Bold)).horizontalAdvance(label()) + 32, 38};
}

void DialogButton::_onTap() { _guard.fireOnTap(_action); }

void DialogButton::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Two looks chosen by pressed(), not by the animated depth; the animation's updates still bring
  // the repaint.
  const bool down = pressed();
  if (!down) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow spans 2 … 38 of the 38 px height and the face 0 … 36, so a 2 px edge shows below.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 7, 7);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(down ? QColor(0x8A5A22) : QColor(0xE0A868));
  p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 7, 7);
  paintLabel(p, QRectF(rect()).adjusted(10, 0, -10, -2), label(), skin.body(15, QFont::Bold), Qt::white,
             QColor(0, 0, 0, 140));
  paintFocusRing(p, this, QRectF(rect()).adjusted(0, 0, 0, -2), 7);
}

// Secondary button.

SecondaryButton::SecondaryButton(Icon icon, QString label, std::function<void()> action, QWidget* parent)
    : RaisedButton(std::move(label), true, parent), _icon(icon), _action(std::move(action)) {
  setFixedHeight(38);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SecondaryButton::sizeHint() const {
  // 26 is the icon's 18 px plus the 8 px gap that paintEvent puts before the label.
  return {QFontMetrics(GameSkin::of(this).body(15, QFont::Bold)).horizontalAdvance(label()) + 32 + 26, 38};
}

void SecondaryButton::_onTap() { _guard.fireOnTap(_action); }

void SecondaryButton::paintEvent(QPaintEvent*) {
  const GameSkin& skin = GameSkin::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Moves the whole face by 2 px: its bottom goes from 35.5 to 37.5, still inside the 38 px
  // widget.
  const double drop = pressed() ? 2 : 0;
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5 + drop, -0.5, -2.5 + drop);
  p.setPen(QPen(QColor(0xE0A868), 1.2));
  p.setBrush(pressed() ? skin.panelColors[1] : skin.panelColors[0]);
  p.drawRoundedRect(face, 7, 7);
  const QFont font = skin.body(15, QFont::Bold);
  const double textWidth = QFontMetrics(font).horizontalAdvance(label());
  const double iconSize = 18;
  // Centres icon, gap and text as one group: with 100 px of text it is 126 wide and starts 63 left
  // of the centre.
  const double left = face.center().x() - (iconSize + 8 + textWidth) / 2;
  paintIcon(p, _icon, QRectF(left, face.center().y() - iconSize / 2, iconSize, iconSize), QColor(0xE0A868));
  p.setFont(font);
  p.setPen(skin.textColor);
  p.drawText(QRectF(left + iconSize + 8, face.top(), textWidth + 2, face.height()), Qt::AlignVCenter | Qt::AlignLeft,
             label());
  paintFocusRing(p, this, face, 7);
}

// Circle button.

CircleButton::CircleButton(Icon icon, QColor iconColor, QString tooltip, std::function<void()> action, QWidget* parent)
    : RaisedButton(tooltip, false, parent), _icon(icon), _iconColor(iconColor), _action(std::move(action)) {
  // The base got the tooltip as its label, which gives this textless button its accessible name.
  setToolTip(tooltip);
  // The 50.5 px circle and its 1.5 px pen make 52; the 4 px of travel make the height 56.
  setFixedSize(52, 56);
}

// Runs unguarded and without a check, so the action must not be empty.
void CircleButton::_onTap() { _action(); }

void CircleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = _pressDepth();
  // Lies where the face ends up at full depth, so a pressed face hides it.
  const QRectF lipCircle(0.75, 4.75, 50.5, 50.5);
  const QRectF face = QRectF(0.75, 0.75 + 4 * d, 50.5, 50.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8A8A8A));
  p.drawEllipse(lipCircle);
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  g.setColorAt(0, QColor(0xF5F5F5));
  g.setColorAt(1, QColor(0xD0D0D0));
  p.setBrush(g);
  p.setPen(QPen(QColor(0xBBBBBB), 1.5));
  p.drawEllipse(face);
  paintIcon(p, _icon, QRectF(face.center().x() - 13, face.center().y() - 13, 26, 26), _iconColor);
  paintFocusRing(p, this, face.adjusted(-0.75, -0.75, 0.75, 0.75), face.width() / 2 + 0.75, /*onLight=*/true);
}

}  // namespace tolvan
