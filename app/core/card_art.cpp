/*
 * Turns SVG card images into pixmaps and keeps them, with the cut sprite sheet, in one
 * process-wide cache. A deck is built whole by buildDeck, either in a step posted by deckFor,
 * where callers for the same language wait together, or at once by deckNow, which also completes
 * those waiters. Nothing here locks the cache, so calls belong on the UI thread, where pixmaps
 * have to be used anyway. After release() the cache holds no pixmaps, so nothing may ask for art
 * again on the way out.
 */
#include "core/card_art.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include "async/completion.h"
#include "async/launch.h"
#include "core/qt_executor.h"

namespace tolvan {

namespace {

// Indexed by the numeric value of Card::rank, so the order must match that enum: 10 stands after
// 13, not after 6.
constexpr const char* kRankNumbers[] = {"6", "11", "12", "13", "10", "14"};
// Indexed by the numeric value of Card::suit in the same way.
constexpr char kSuitLetters[] = {'d', 'h', 's', 'c'};

// Throws rather than returning empty bytes, so a missing asset is reported by name.
QByteArray readAsset(const QString& file) {
  QFile f(":/assets/" + file);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing asset " + file.toStdString());
  return f.readAll();
}

// Pixmaps must not outlive the application object: release() empties this
// before the application goes (see AppResources).
struct DeckCache {
  // Keyed by language. A language leaves pending when its load step or deckNow takes its waiters,
  // and a finished deck is inserted before they are completed.
  QHash<QString, std::shared_ptr<const DeckArt>> finished;
  QHash<QString, std::vector<Completion<std::shared_ptr<const DeckArt>>>> pending;
  std::shared_ptr<const DeckSprites> sheet;
  int started = 0;
};

DeckCache& cache() {
  static DeckCache c;
  return c;
}

// The base folder of the card images is "cards/"; "cards_en/" lies beside it.
QString assetPath(const QString& face) { return face.startsWith("cards_en/") ? face : "cards/" + face; }

// Makes 4 × 6 faces and the back, 25 images. An exception from any of them leaves before the deck
// reaches the cache, so a partial deck is never kept.
std::shared_ptr<const DeckArt> buildDeck(const QString& language) {
  auto deck = std::make_shared<DeckArt>();
  // Suit by suit: spades, clubs, diamonds, hearts; numbers 6, 10, 11..14; then the back.
  for (char suit : {'s', 'c', 'd', 'h'}) {
    for (const char* number : {"6", "10", "11", "12", "13", "14"}) {
      const QString key = QString::fromLatin1(number) + QChar(suit);
      deck->sprites.insert(key, CardArt::load(assetPath(cardFaceAsset(key, language)), kFaceRasterSize));
    }
  }
  deck->sprites.insert("back", CardArt::load(assetPath(cardFaceAsset("back", language)), kBackRasterSize));
  return deck;
}

}  // namespace

QString assetKey(Card card) {
  return QString::fromLatin1(kRankNumbers[static_cast<int>(card.rank)]) +
         QChar(kSuitLetters[static_cast<int>(card.suit)]);
}

// The number is the key without its last letter: "12s" gives "12", so any language but "ru" gets
// "cards_en/12s.svg", while "10h" stays "10h.svg" for all.
QString cardFaceAsset(const QString& key, const QString& language) {
  const QString number = key == "back" ? QString() : key.left(key.size() - 1);
  const bool court = number == "11" || number == "12" || number == "13" || number == "14";
  if (language != "ru" && court) return "cards_en/" + key + ".svg";
  return key + ".svg";
}

// A display ratio of 1 gives 2, 1.5 gives 3, and 2 would give 4 but is held at 3. Without a screen
// the ratio counts as 1.
double CardArt::pixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return clampRatio((screen ? screen->devicePixelRatio() : 1.0) * kLargestZoom);
}

QPixmap CardArt::rasterize(const QByteArray& svg, QSizeF size, double ratio) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) throw std::runtime_error("unreadable card image");
  const QSizeF picture = renderer.viewBoxF().size();
  if (picture.isEmpty()) throw std::runtime_error("empty card image");
  // Rounded up so that no fraction of a pixel is cut off: a face of 100.8 × 154.8 at ratio 3
  // becomes 303 × 465 pixels.
  QImage image(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)),
               QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, and the margins around the picture are never painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(ratio, ratio);
  // The smaller factor lets the whole picture fit. A 100 × 200 picture in a face of 100.8 × 154.8
  // gets 0.774, is 77.4 wide and starts 11.7 from the left.
  const double a = std::min(size.width() / picture.width(), size.height() / picture.height());
  const QRectF target((size.width() - picture.width() * a) / 2, (size.height() - picture.height() * a) / 2,
                      picture.width() * a, picture.height() * a);
  renderer.render(&painter, target);
  // The painter has to let go of the image before it is moved into the pixmap.
  painter.end();
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QPixmap CardArt::load(const QString& file, QSizeF size) { return rasterize(readAsset(file), size, pixelRatio()); }

Task<std::shared_ptr<const DeckArt>> CardArt::deckFor(Executor& executor, QString language) {
  DeckCache& c = cache();
  if (auto found = c.finished.find(language); found != c.finished.end()) co_return *found;
  Completion<std::shared_ptr<const DeckArt>> mine(executor);
  // Must be asked before the next line, since operator[] creates the entry.
  const bool first = !c.pending.contains(language);
  c.pending[language].push_back(mine);
  if (first) {
    ++c.started;
    // The load runs as its own step, so a second caller in this step joins it.
    executor.post([language] {
      DeckCache& c = cache();
      if (!c.pending.contains(language)) return;  // finished meanwhile by deckNow
      // Taking the waiters out before the build means a failure leaves no entry behind, and the
      // next deckFor starts a fresh load.
      auto waiters = c.pending.take(language);
      try {
        auto deck = buildDeck(language);
        c.finished.insert(language, deck);
        for (auto& w : waiters) w.complete(deck);
      } catch (...) {
        for (auto& w : waiters) w.fail(std::current_exception());
      }
    });
  }
  co_return co_await mine;
}

// If the build throws, pending is untouched and the queued load still answers its waiters. These
// builds do not count in loadsStarted().
std::shared_ptr<const DeckArt> CardArt::deckNow(const QString& language) {
  DeckCache& c = cache();
  if (auto found = c.finished.find(language); found != c.finished.end()) return *found;
  auto deck = buildDeck(language);
  c.finished.insert(language, deck);
  for (auto& w : c.pending.take(language)) w.complete(deck);
  return deck;
}

int CardArt::loadsStarted() { return cache().started; }

void CardArt::clearCache() { cache().finished.clear(); }

// Drops only the cache's own references. A deck held elsewhere lives until its holder goes, so the
// holders must go first.
void CardArt::release() {
  DeckCache& c = cache();
  c.finished.clear();
  c.sheet.reset();
  // A load still queued finds no waiters and does nothing.
  c.pending.clear();
}

std::shared_ptr<const DeckSprites> CardArt::loadDeckSprites() {
  std::shared_ptr<const DeckSprites>& sheet = cache().sheet;
  if (sheet) return sheet;
  const QJsonDocument json = QJsonDocument::fromJson(readAsset("deck.json"));
  QImage image;
  if (!image.loadFromData(readAsset("deck.png"), "PNG")) throw std::runtime_error("unreadable deck.png");
  auto sprites = std::make_shared<DeckSprites>();
  // Frames are cut in sheet pixels; the scale, 1 when absent, then sets the logical size, so a 200
  // pixel wide piece at scale 2 shows 100 wide.
  const double sheetScale = json.object().value("meta").toObject().value("scale").toDouble(1);
  for (const QJsonValue& entry : json.object().value("frames").toArray()) {
    const QJsonObject o = entry.toObject();
    const QJsonObject f = o.value("frame").toObject();
    QPixmap piece = QPixmap::fromImage(
        image.copy(f.value("x").toInt(), f.value("y").toInt(), f.value("w").toInt(), f.value("h").toInt()));
    piece.setDevicePixelRatio(sheetScale);
    sprites->sprites.insert(o.value("filename").toString(), piece);
  }
  // Stored only once complete, so after an exception the next call tries again.
  sheet = sprites;
  return sheet;
}

void CardArt::warm(const QString& language) {
  static bool warmed = false;
  if (warmed) return;
  // Set before the work, so a failed warm-up is not repeated here; deckFor, deckNow and
  // loadDeckSprites can still load later.
  warmed = true;
  try {
    loadDeckSprites();
  } catch (const std::exception& e) {
    qDebug("card art unavailable: %s", e.what());
  }
  // The handle is not needed, as the posted step puts the deck in the cache itself.
  auto done = launch(uiExecutor(), deckFor(uiExecutor(), language));
  (void)done;
}

}  // namespace tolvan
