/*
 * Restores the window's last place and saves it again as one line of text. placeWindow parses the
 * stored text, discards a place that no longer fits, and then applies geometry and state;
 * rememberWindow writes what the next start will read. The parser and the writer must agree on
 * field order.
 */
#include "core/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include "core/storage.h"

namespace tolvan {

namespace {
// Larger than any desktop of screens; a bigger figure is a damaged file.
constexpr int kLargest = 100000;
}  // namespace

std::optional<WindowPlace> parseWindowPlace(const QString& text) {
  const QStringList parts = text.split(',');
  if (parts.size() != 5) return std::nullopt;
  int values[5];
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    values[i] = parts[i].toInt(&ok);
    // toInt ignores surrounding spaces, so the trimmed comparison is what rejects " 10".
    if (!ok || parts[i].trimmed() != parts[i] || values[i] < -kLargest || values[i] > kLargest) return std::nullopt;
  }
  if (values[2] <= 0 || values[3] <= 0 || (values[4] != 0 && values[4] != 1)) return std::nullopt;
  return WindowPlace{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

QString windowPlaceText(const WindowPlace& place) {
  const QRect& r = place.normal;
  return QString("%1,%2,%3,%4,%5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(place.maximized ? 1 : 0);
}

void placeWindow(QWidget& window, const QRect& fallback) {
  std::optional<WindowPlace> place;
  if (const auto text = Storage::getString(keys::kWindowPlace)) place = parseWindowPlace(*text);
  if (place) {
    const QSize minimum = window.minimumSize();
    // A place smaller than the minimum is dropped as a whole, including its maximised flag.
    const bool big = place->normal.width() >= minimum.width() && place->normal.height() >= minimum.height();
    // A screen unplugged since: the window must not open where nothing shows it.
    bool seen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
      // One overlapping pixel is enough; the window need not fit on the screen.
      if (screen->availableGeometry().intersects(place->normal)) seen = true;
    }
    if (!big || !seen) place.reset();
  }
  window.setGeometry(place ? place->normal : fallback);
  // Set after the geometry, so that leaving the maximised state returns to the normal place.
  if (place && place->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void rememberWindow(const QWidget& window) {
  const bool maximized = window.isMaximized();
  // While maximised, geometry() would give the enlarged size.
  const QRect normal = maximized ? window.normalGeometry() : window.geometry();
  // Leaves the previously stored place untouched.
  if (normal.isEmpty()) return;
  Storage::putString(keys::kWindowPlace, windowPlaceText({normal, maximized}));
}

}  // namespace tolvan
