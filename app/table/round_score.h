// The small board with the round's running card points: a title, then the
// soloist's and the pair's points over their labels. Anchored at its
// bottom-right corner.
#pragma once

#include <QGraphicsItem>
#include <QString>

namespace tolvan {

class RoundScoreBoard : public QGraphicsItem {
 public:
  RoundScoreBoard() { setVisible(false); }
  void set(const QString& pairLabel, int pairPoints, const QString& soloLabel, int soloPoints, const QString& title,
           bool visible);
  QSizeF size() const { return _size; }
  QString pairPointsText() const { return _pairPoints; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void _relay();
  QString _title, _soloLabel, _soloPoints, _pairLabel, _pairPoints;
  QSizeF _size;
};

}  // namespace tolvan
