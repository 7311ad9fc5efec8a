// tolvan-assetgen: writes the generated pictures into an assets folder. The
// drawing uses fixed geometry only, so its output is the same on every run.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>

#include "icon.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolvan-assetgen <assets folder>\n");
    return 2;
  }
  const QDir assets(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(assets.filePath("icon"));
  using namespace tolvan::assetgen;
  bool ok = drawIcon(432, true).save(assets.filePath("icon/tolvan_icon_foreground.png"));
  ok = drawSplashLogo(512).save(assets.filePath("icon/tolvan_splash_launch.png")) && ok;
  ok = drawIcon(256, true).save(assets.filePath("icon/tolvan.png")) && ok;
  std::printf("%s\n", ok ? "assets written" : "could not write the assets");
  return ok ? 0 : 1;
}
