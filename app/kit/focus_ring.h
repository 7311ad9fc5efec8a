// The focus ring: how every control of the skin shows that the keyboard is on
// it, a 2 px ring in the text colour along the control's face. Controls take
// focus by Tab only, so a click leaves no ring behind, and act on Return,
// Enter or Space.
#pragma once

#include <functional>
#include <vector>

#include <QKeySequence>
#include <QString>

class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

namespace tolvan {

// Draws the ring inside box, with the face's corner radius, while widget has focus.
// A face in a light colour takes the ring in dark instead.
void paintFocusRing(QPainter& p, const QWidget* widget, const QRectF& box, double radius, bool onLight = false);
// The keys that press a focused control.
bool isActivationKey(const QKeyEvent* event);
// Reached by Tab (and Shift+Tab), never by a click.
void makeKeyboardFocusable(QWidget* widget);
// Gives widget the keyboard without drawing its ring, for a person who was
// using the pointer: Return still presses it, and the ring shows from the
// first key on (or whenever the focus comes back by Tab).
void giveQuietFocus(QWidget* widget);
// A screen's own key: it works wherever the keyboard is in the window, as long
// as the screen is shown and not covered (a dialog or another screen over it).
void addScreenKey(QWidget* screen, const QKeySequence& key, std::function<void()> action);
// Tab inside a cover over the screen: moves the keyboard to the next (or
// previous) of widgets after the one that has it, round and round; returns
// the widget that took it.
QWidget* cycleFocus(const std::vector<QWidget*>& widgets, bool next);
// "Undo (Ctrl+Z)": a control's tooltip that names its key.
QString withKey(const QString& label, const QKeySequence& key);

}  // namespace tolvan
