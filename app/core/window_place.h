// Where the window was when the app last closed: its normal (not maximised)
// geometry in logical pixels and whether it was maximised. Stored as one text,
// "x,y,width,height,maximised" with the last a 0 or 1, and read strictly: any
// other text is treated as absent.
#pragma once

#include <optional>

#include <QRect>
#include <QString>

class QWidget;

namespace tolvan {

namespace keys {
inline constexpr const char* kWindowPlace = "window_place";
}  // namespace keys

struct WindowPlace {
  QRect normal;
  bool maximized = false;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

std::optional<WindowPlace> parseWindowPlace(const QString& text);
QString windowPlaceText(const WindowPlace& place);

// Shows window where it was last time, when that place is readable, at least
// minimum in size and still on one of the screens; at fallback otherwise.
void placeWindow(QWidget& window, const QRect& fallback);
// Stores where window is now (its normal geometry while maximised).
void rememberWindow(const QWidget& window);

}  // namespace tolvan
