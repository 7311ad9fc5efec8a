// tolvan-assetgen: writes the card faces and back (SVG), the sprite sheet of
// court figures and the shadow (deck.png + deck.json), the card-move sound, the
// app icon and the splash logo into an assets folder. The output depends on nothing but this code, so
// running it again reproduces the committed files.
//   tolvan-assetgen <assets folder>
#include <cstdio>
#include <string>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "card_svg.h"
#include "figures.h"
#include "icon.h"
#include "move_sound.h"

namespace {

constexpr int kSheetScale = 3;  // pixels per design unit: sharp on a 3× display
constexpr int kNumbers[] = {6, 10, 11, 12, 13, 14};
constexpr char kSuits[] = {'s', 'c', 'd', 'h'};

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  file.write(bytes);
  return true;
}

QString key(int number, char suit) { return QString::number(number) + QChar(suit); }

bool writeFaces(const QDir& assets) {
  assets.mkpath("cards");
  assets.mkpath("cards_en");
  bool ok = writeFile(assets.filePath("cards/back.svg"), QByteArray::fromStdString(assetgen::backSvg()));
  for (char suit : kSuits) {
    for (int number : kNumbers) {
      const QString name = key(number, suit) + ".svg";
      ok &= writeFile(assets.filePath("cards/" + name),
                      QByteArray::fromStdString(assetgen::faceSvg(number, suit, false)));
      if (number >= 11) {
        ok &= writeFile(assets.filePath("cards_en/" + name),
                        QByteArray::fromStdString(assetgen::faceSvg(number, suit, true)));
      }
    }
  }
  return ok;
}

// Four columns of figures (one row per court rank), the shadow to their right.
bool writeSheet(const QDir& assets) {
  const int fw = 76 * kSheetScale, fh = 61 * kSheetScale;
  const QImage shadow = assetgen::renderShadow(kSheetScale);
  const int width = 4 * fw + shadow.width();
  const int height = std::max(3 * fh, shadow.height());
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QJsonArray frames;
  auto frame = [&](const QString& name, int x, int y, int w, int h) {
    frames.append(QJsonObject{{"filename", name}, {"frame", QJsonObject{{"x", x}, {"y", y}, {"w", w}, {"h", h}}}});
  };
  QPainter g(&sheet);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      const int number = 11 + row;
      const char suit = kSuits[col];
      g.drawImage(col * fw, row * fh, assetgen::renderFigure(number, suit, kSheetScale));
      frame(key(number, suit), col * fw, row * fh, fw, fh);
    }
  }
  g.drawImage(4 * fw, 0, shadow);
  frame("shadow", 4 * fw, 0, shadow.width(), shadow.height());
  g.end();
  const QJsonObject meta{{"image", "deck.png"}, {"scale", kSheetScale}};
  const QJsonDocument json(QJsonObject{{"frames", frames}, {"meta", meta}});
  bool ok = writeFile(assets.filePath("deck.json"), json.toJson(QJsonDocument::Indented));
  ok &= sheet.convertToFormat(QImage::Format_ARGB32).save(assets.filePath("deck.png"), "PNG", 9);
  return ok;
}

bool writeIcons(const QDir& assets) {
  using namespace tolvan::assetgen;
  assets.mkpath("icon");
  bool ok = drawIcon(432, true).save(assets.filePath("icon/tolvan_icon_foreground.png"));
  ok = drawSplashLogo(512).save(assets.filePath("icon/tolvan_splash_launch.png")) && ok;
  ok = drawIcon(256, true).save(assets.filePath("icon/tolvan.png")) && ok;
  // The desktop's theme sizes, each drawn at its own size rather than scaled.
  assets.mkpath("icon/hicolor");
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    ok = drawIcon(size, true).save(assets.filePath(QString("icon/hicolor/%1.png").arg(size))) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolvan-assetgen <assets folder>\n");
    return 2;
  }
  const QDir assets(QString::fromLocal8Bit(argv[1]));
  assets.mkpath("sounds");
  bool ok = writeFaces(assets);
  ok &= writeSheet(assets);
  ok &= writeFile(assets.filePath("sounds/move.wav"), assetgen::moveSoundWav());
  ok &= writeIcons(assets);
  return ok ? 0 : 1;
}
