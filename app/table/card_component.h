// One card on the table: a stack of layers drawn in one paint (shadows, white
// body, court figure, face, back, dimming scrim) that the card table moves,
// scales, turns face down and dims. Sizes follow the card scale s: a full card
// is 90s × 135s; an opponent's fan card is the same card at scale 0.3.
#pragma once

#include <memory>

#include <QGraphicsObject>
#include <QString>

#include "core/card_art.h"
#include "rules/card.h"

class QVariantAnimation;

namespace tolvan {

struct TableArt {
  std::shared_ptr<const DeckArt> deck;
  std::shared_ptr<const DeckSprites> sprites;
};

// Where a card is (the `seat` code).
namespace place {
inline constexpr int kTrick = 100;
inline constexpr int kWidow = 101;
inline constexpr int kPicked = 102;
inline constexpr int kInTransit = 103;
inline constexpr int kCollected = -1;
}  // namespace place

class CardComponent : public QGraphicsObject {
 public:
  CardComponent(Card card, TableArt art, double scale);

  const Card card;
  int seat = place::kWidow;
  int order = 0;
  // The seat that played the card to the trick, or -1.
  int playedBy = -1;

  double layoutY() const { return _layoutY; }
  // Moves the card to y and remembers it as its resting height.
  void setLayoutY(double y);
  bool isUp() const { return _up; }
  // Raised cards stand 32s above their resting height.
  void setUp(bool raised);
  bool isFull() const { return _full; }
  void setCardSize(bool full);
  void setBackVisible(bool back);
  bool isDimmed() const { return _dimmed; }
  void setDimmed(bool dimmed);
  double shadowOpacity() const { return _dimmed ? 0 : _shadowOpacity; }
  void setShadowOpacity(double opacity);
  // Undims and grows to full size with a little overshoot in seconds (at once
  // for none).
  void growToFullSize(double seconds);
  void applyCardScale(double s);

  // The keyboard's focus: a ring around the card.
  bool focusMarked() const { return _focusMark; }
  void setFocusMark(bool on);
  // A short shake sideways, for a card that may not be played.
  void shake();
  bool shaking() const;
  // The name of the seat that played the card, on a tag over its lower edge;
  // empty for none.
  QString seatTag() const { return _seatTag; }
  void setSeatTag(const QString& name);

  // The faces in another language's letters.
  void setArt(TableArt art);
  const TableArt& art() const { return _art; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  TableArt _art;
  double _s;
  double _layoutY = 0;
  bool _up = false;
  bool _full = true;
  bool _back = false;
  bool _dimmed = false;
  bool _shadowsShown = true;
  double _shadowOpacity = 0.7;
  QVariantAnimation* _grow = nullptr;
  bool _focusMark = false;
  QVariantAnimation* _shake = nullptr;
  QString _seatTag;
};

}  // namespace tolvan
