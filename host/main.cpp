// tolvan: the host program. Computes the window geometry on the monitor under
// the mouse pointer, then hands over to the application's entry point.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>

#include "app.h"
#include "build_config.h"
#include "window_geometry.h"
#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QPointer>

#include "windows_chrome.h"
#endif

namespace {

constexpr const char* kHelp =
    "usage: tolvan [--server ws://HOST:PORT or wss://HOST/PATH] [--measure-startup] [--version] [--help] [FILE.tolvan]\n";

#ifdef _WIN32
// Windows tells every top-level window when the light/dark setting changes;
// the title bar follows for as long as the game runs.
class ThemeChangeFilter : public QAbstractNativeEventFilter {
 public:
  QPointer<QWidget> window;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!window || type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd == reinterpret_cast<HWND>(window->winId()) && tolvan::host::isThemeChange(msg->message, msg->lParam)) {
      tolvan::host::followSystemTheme(msg->hwnd);
    }
    return false;
  }
};
#endif

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceLaunch;
  sinceLaunch.start();
  // Answered before any window system is touched, so they work on a console.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tolvan %s+%s\n", tolvan::build::kVersionName, tolvan::build::kBuildNumber);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
#ifdef _WIN32
  tolvan::host::enableNonClientDpiScaling();
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tolvan");
  QApplication::setOrganizationName("Tolvan");
  // Wayland shells match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName("example.tolvan.Tolvan");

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
  ThemeChangeFilter themeChanges;
  app.installNativeEventFilter(&themeChanges);
  start.windowCreated = [&themeChanges](QWidget* window) {
    themeChanges.window = window;
    tolvan::host::followSystemTheme(reinterpret_cast<HWND>(window->winId()));
  };
#endif
  return tolvan::appMain(app, start);
}
