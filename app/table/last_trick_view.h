// The last completed trick, shown over the trick row on request: a plate with
// a title, the three cards in the order played, each with its player's name
// tag, the winner's card ringed, and a line naming who took it.
#pragma once

#include <utility>
#include <vector>

#include <QGraphicsItem>
#include <QString>

#include "table/card_component.h"

namespace tolvan {

struct LastTrickShown {
  QString title;
  std::vector<std::pair<Card, QString>> plays;  // in the order played, with the player's name
  int winner = 0;                               // index into plays
  QString caption;
};

class LastTrickView : public QGraphicsItem {
 public:
  explicit LastTrickView(TableArt art);
  // The art of the cards shown from the next show on.
  void setArt(TableArt art) { _art = std::move(art); }
  // Rebuilds the cards for what is shown, at the table's card scale s, on a
  // plate at least minWidth wide.
  void show(const LastTrickShown& shown, double s, double minWidth);
  const LastTrickShown& shown() const { return _shown; }
  const std::vector<CardComponent*>& cards() const { return _cards; }
  QSizeF plateSize() const { return _size; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  TableArt _art;
  LastTrickShown _shown;
  std::vector<CardComponent*> _cards;
  QSizeF _size;
  double _titleHeight = 0;
};

}  // namespace tolvan
