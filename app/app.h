// The application's entry and frame: start-up, the shell with its named
// routes, the boot splash over everything, languages and the dark theme.
#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QElapsedTimer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QApplication;
class QTranslator;

namespace tolvan {

class BootSplash;
class Navigator;

struct AppStart {
  QRect geometry;         // logical pixels
  QSize minimumSize{720, 560};
  QStringList arguments;  // after the program name
  bool showSplash = true;
  QElapsedTimer sinceLaunch;  // started by the host as its first step
  // The host's platform touches on the new window (the Windows title bar).
  std::function<void(QWidget*)> windowCreated;
};

// The game server named by "--server URL" (or "--server=URL"): none when the
// option is absent, the error when the address is not a ws:// or wss:// one.
struct ServerOptionError {};
std::variant<std::monostate, QString, ServerOptionError> serverOption(const QStringList& arguments);
// The file the app was asked to open (a match record from the file manager):
// the first argument that is neither an option nor the server's address.
std::optional<QString> fileArgument(const QStringList& arguments);

// TolvanApp: the root element. It follows GameSettings: every change
// re-installs the language (texts, Qt's own translations) and the title.
class TolvanApp : public QWidget {
  Q_OBJECT
 public:
  explicit TolvanApp(bool showSplash = true, QWidget* parent = nullptr);
  Navigator* navigator() const { return _navigator; }
  BootSplash* splash() const { return _splash; }

 signals:
  // The first frame has been painted.
  void firstFrame();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _applySettings();
  QWidget* _skin;
  Navigator* _navigator;
  BootSplash* _splash = nullptr;
  QTranslator* _qtTranslator;
  bool _painted = false;
};

// The theme of the whole application: dark palette, body font, style sheet, fonts.
void applyAppTheme(QApplication& app);

// Start-up: settings, release name, crash reporter, then the window. Returns
// the event loop's exit status.
int appMain(QApplication& app, const AppStart& start);

}  // namespace tolvan
