// tolvan: the host program. Computes the window geometry on the monitor under
// the mouse pointer, then hands over to the application's entry point.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>

#include "app.h"
#include "window_geometry.h"
#ifdef _WIN32
#include "windows_chrome.h"
#endif

int main(int argc, char** argv) {
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
#ifdef _WIN32
  tolvan::host::enableNonClientDpiScaling();
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tolvan");
  QApplication::setOrganizationName("Tolvan");

  std::optional<tolvan::host::WorkArea> area;
  double scale = 1.0;
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    // Qt reports the work area in logical pixels; the geometry works in device pixels.
    scale = screen->devicePixelRatio();
    const QRect r = screen->availableGeometry();
    area = tolvan::host::WorkArea{int(r.x() * scale), int(r.y() * scale), int(r.width() * scale),
                                  int(r.height() * scale)};
  }
  const auto g = tolvan::host::windowGeometry(area, scale);

  tolvan::AppStart start;
  start.geometry = QRect(int(g.x), int(g.y), int(g.width), int(g.height));
  start.minimumSize = QSize(tolvan::host::kMinimumWidth, tolvan::host::kMinimumHeight);
  start.arguments = app.arguments().mid(1);
  start.sinceLaunch = sinceLaunch;
#ifdef _WIN32
  start.windowCreated = [](QWidget* window) {
    tolvan::host::followSystemTheme(reinterpret_cast<HWND>(window->winId()));
  };
#endif
  return tolvan::appMain(app, start);
}
