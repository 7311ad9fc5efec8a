#include "app.h"

#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include "async/launch.h"
#include "build_config.h"
#include "core/app_resources.h"
#include "core/card_art.h"
#include "core/crash_reporter.h"
#include "core/game_audio.h"
#include "core/game_settings.h"
#include "core/installation_check.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "core/window_place.h"
#include "kit/boot_splash.h"
#include "kit/game_skin.h"
#include "kit/navigator.h"
#include "kit/skin_style.h"
#include "game/saved_game.h"
#include "screens/main_game_page.h"
#include "screens/main_menu.h"
#include "screens/multiplayer_page.h"
#include "screens/options.h"
#include "screens/record_view.h"
#include "screens/rules.h"

namespace tolvan {
namespace {

// The named routes.
void addRoutes(Navigator& navigator) {
  navigator.addRoute("/", [](const std::any&) { return new MainMenuPage(RunningGame::none); });
  navigator.addRoute("/game", [](const std::any& argument) {
    const auto* save = std::any_cast<SavedGame>(&argument);
    return new MainGamePage(save ? std::optional<SavedGame>(*save) : std::nullopt);
  });
  navigator.addRoute("/multiplayer", [](const std::any& argument) {
    auto* page = new MultiplayerPage;
    if (const auto* seat = std::any_cast<StoredSeat>(&argument)) page->returnToTable(*seat);
    return page;
  });
  navigator.addRoute("/options", [](const std::any&) { return new OptionsPage(RunningGame::none); });
  navigator.addRoute("/rules", [](const std::any&) { return new RulesPage; });
}

}  // namespace

void applyAppTheme(QApplication& app) {
  registerSkinFonts();
  const GameSkin& skin = GameSkin::tolvan();
  app.setStyle("Fusion");
  QPalette palette;
  const QColor page(0xFF1F2315u);
  palette.setColor(QPalette::Window, page);
  palette.setColor(QPalette::Base, skin.panelColors[1]);
  palette.setColor(QPalette::AlternateBase, skin.panelColors[0]);
  palette.setColor(QPalette::WindowText, skin.textColor);
  palette.setColor(QPalette::Text, skin.textColor);
  palette.setColor(QPalette::ButtonText, skin.textColor);
  palette.setColor(QPalette::Button, skin.panelColors[0]);
  palette.setColor(QPalette::Highlight, skin.accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, skin.dialogColor);
  palette.setColor(QPalette::ToolTipText, skin.textColor);
  palette.setColor(QPalette::PlaceholderText, skin.mutedColor);
  palette.setColor(QPalette::Link, skin.accent);
  app.setPalette(palette);
  app.setFont(skin.body(15));
  app.setStyleSheet(skinStyleSheet(skin));
}

TolvanApp::TolvanApp(bool showSplash, QWidget* parent) : QWidget(parent) {
  setObjectName("TolvanApp");
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The table is laid out for no less; the window manager is told so too.
  setMinimumSize(AppStart{}.minimumSize);
  _qtTranslator = new QTranslator(this);
  qApp->installEventFilter(this);
  auto* skin = new AppSkin(GameSkin::tolvan(), this);
  _skin = skin;
  _navigator = new Navigator;
  skin->setChild(_navigator);
  // Languages first: the screens rebuild after the shell on every change.
  connect(&GameSettings::instance(), &GameSettings::changed, this, &TolvanApp::_applySettings);
  _applySettings();
  addRoutes(*_navigator);
  _navigator->setRoot("/");
  if (showSplash) {
    BootSplashOptions options;
    _splash = new BootSplash(options, this);
    _splash->setGeometry(rect());
    _splash->show();
    _splash->raise();
  }
}

void TolvanApp::_applySettings() {
  const QLocale locale = GameSettings::instance().effectiveLocale();
  QLocale::setDefault(locale);
  S::load(locale);
  QCoreApplication::removeTranslator(_qtTranslator);
  if (locale.language() == QLocale::Russian &&
      _qtTranslator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(_qtTranslator);
  }
  setWindowTitle(S::of().aboutAppName());
}

void TolvanApp::closeEvent(QCloseEvent* event) {
  rememberWindow(*this);
  QWidget::closeEvent(event);
}

// A key that reaches the window itself found no control to go to (the one
// that held the keyboard was closed under the pointer): the top screen takes
// the keyboard back and gets the key.
void TolvanApp::keyPressEvent(QKeyEvent* event) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* top = _navigator->top();
  if ((focus && focus != this) || !top || !top->isEnabled()) {
    QWidget::keyPressEvent(event);
    return;
  }
  top->setFocus(Qt::OtherFocusReason);
  QWidget* target = QApplication::focusWidget();
  if (target && target != this) QCoreApplication::sendEvent(target, event);
  else event->ignore();
}

void TolvanApp::resizeEvent(QResizeEvent*) {
  _skin->setGeometry(rect());
  if (_splash) _splash->setGeometry(rect());
}

void TolvanApp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xFF1F2315u));
}

// The first paint of anything in this window; the frame it belongs to is
// flushed before the loop comes back, so firstFrame goes out on the next turn.
bool TolvanApp::eventFilter(QObject* watched, QEvent* event) {
  if (!_painted && event->type() == QEvent::Paint) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      _painted = true;
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, &TolvanApp::firstFrame);
    }
  }
  return false;
}

std::variant<std::monostate, QString, ServerOptionError> serverOption(const QStringList& arguments) {
  for (int i = 0; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == "--server") {
      if (i + 1 >= arguments.size()) return ServerOptionError{};
      value = arguments[i + 1];
    } else if (arguments[i].startsWith("--server=")) {
      value = arguments[i].mid(9);
    } else {
      continue;
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "ws" && url.scheme() != "wss")) {
      return ServerOptionError{};
    }
    return url.toString();
  }
  return std::monostate{};
}

std::optional<QString> fileArgument(const QStringList& arguments) {
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--server") {
      ++i;
    } else if (!arguments[i].startsWith("-") && !arguments[i].isEmpty()) {
      return arguments[i];
    }
  }
  return std::nullopt;
}

int appMain(QApplication& app, const AppStart& start) {
  QElapsedTimer clock = start.sinceLaunch;
  if (!clock.isValid()) clock.start();
  const bool measure = start.arguments.contains("--measure-startup");
  const auto server = serverOption(start.arguments);
  if (std::holds_alternative<ServerOptionError>(server)) {
    std::fprintf(stderr, "usage: tolvan [--server ws://HOST:PORT or wss://HOST/PATH] [FILE.tolvan]\n");
    return 2;
  }
  if (const auto* url = std::get_if<QString>(&server)) GameSettings::instance().serverUrl = *url;
  GameSettings::instance().load();
  const QString release =
      releaseName(QString::fromUtf8(build::kVersionName), QString::fromUtf8(build::kBuildNumber));
  // Declared first, so it goes last: after the window, before the application object.
  AppResources resources;
  QPointer<TolvanApp> window;
  CrashReporter::run(
      [&] {
        applyAppTheme(app);
        window = new TolvanApp(start.showSplash && !measure);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setMinimumSize(start.minimumSize);
        // Where the person left it last time, else where the host would put it.
        placeWindow(*window, start.geometry);
        if (measure) {
          QObject::connect(window, &TolvanApp::firstFrame, &app, [&clock] {
            std::printf("start-up to first frame: %lld ms\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            // The warm-up finishes first, so that quitting always has card art to free.
            QTimer::singleShot(0, [] {
              try {
                CardArt::deckNow(GameSettings::instance().effectiveLocale().name().left(2));
              } catch (const std::exception& e) {
                qDebug("card art unavailable: %s", e.what());
              }
              QCoreApplication::exit(0);
            });
          });
        }
        // A match record given by the file manager opens over the menu once it shows.
        if (const auto file = fileArgument(start.arguments)) {
          QObject::connect(window, &TolvanApp::firstFrame, window, [w = window.data(), path = *file] {
            launch(uiExecutor(), openRecordFile(w->navigator(), path));
          });
        }
        // The installation check reads files on its own thread once the first frame is out.
        QObject::connect(window, &TolvanApp::firstFrame, &app, [] { InstallationCheck::instance().start(); });
        window->show();
        // The card art and the move sound get ready while the menu shows.
        QTimer::singleShot(0, &app, [] {
          CardArt::warm(GameSettings::instance().effectiveLocale().name().left(2));
          if (GameSettings::instance().soundOn()) GameAudio::preload();
        });
        if (start.windowCreated) start.windowCreated(window);
      },
      GameSettings::instance().crashReportsOn(), release);
  const int status = app.exec();
  // A window still open when the loop ends (an exit, not a close) goes now, while Qt is up.
  if (window) rememberWindow(*window);
  delete window.data();
  return status;
}

}  // namespace tolvan
