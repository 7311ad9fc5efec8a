// The card art: per-card vector faces and the back, rasterised once per
// language at the display's pixel ratio (at most 3) and cached; and the sprite
// sheet ("deck.png" cut by "deck.json") with the twelve court figures and the
// shadow. Assets come from the Qt resources under ":/assets/".
#pragma once

#include <memory>

#include <QHash>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include "async/task.h"
#include "rules/card.h"

namespace tolvan {

class Executor;

// "14s" for the ace of spades, "6c" for the six of clubs.
QString assetKey(Card card);
// The file of a card's vector image: English court letters and aces under
// "cards_en/", everything else (and every Russian card) in the base folder.
QString cardFaceAsset(const QString& key, const QString& language);

// Faces by asset key and "back".
struct DeckArt {
  QHash<QString, QPixmap> sprites;
};
// Court figures by asset key and "shadow".
struct DeckSprites {
  QHash<QString, QPixmap> sprites;
};

inline constexpr QSizeF kFaceRasterSize{100.8, 154.8};
inline constexpr QSizeF kBackRasterSize{108, 162};

class CardArt {
 public:
  // The pixel ratio faces are drawn at: the display's times the largest zoom
  // of the table view (so an enlarged table stays sharp), at most 3.
  static double pixelRatio();
  static constexpr double kLargestZoom = 2.0;
  static double clampRatio(double ratio) { return ratio > 3 ? 3 : (ratio < 1 ? 1 : ratio); }
  // The SVG text fitted undistorted and centred into size at ratio; an image
  // of ceil(size × ratio) pixels. Throws std::runtime_error for a bad image.
  static QPixmap rasterize(const QByteArray& svg, QSizeF size, double ratio);
  // Reads an asset file and rasterises it; throws std::runtime_error when the
  // asset is missing or unreadable.
  static QPixmap load(const QString& file, QSizeF size);

  // The deck of a language ("en", "ru"): finished decks come back at once,
  // a load in progress is joined, a failed one is not remembered.
  static Task<std::shared_ptr<const DeckArt>> deckFor(Executor& executor, QString language);
  // The deck of a language now: a finished one, or built at once (any load
  // in progress for it is finished with the result).
  static std::shared_ptr<const DeckArt> deckNow(const QString& language);
  // How many deck loads have started (for tests of the joining).
  static int loadsStarted();
  // Forgets every finished deck (tests).
  static void clearCache();
  // Frees every deck and the sprite sheet; called before the application
  // object goes, since pixmaps cannot be freed after it.
  static void release();

  // The sprite sheet, cut once and kept; throws std::runtime_error when missing.
  static std::shared_ptr<const DeckSprites> loadDeckSprites();

  // Starts loading the sheet and the deck of language ("en", "ru") without
  // waiting; later calls do nothing.
  static void warm(const QString& language);
};

}  // namespace tolvan
