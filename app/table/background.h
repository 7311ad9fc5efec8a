// The felt under the table: a radial gradient in the felt's two colours (as
// the game tells them), overlaid with a fine noise image that all felts share. The noise is
// made for the rounded size once (at once the first time, otherwise 220 ms
// after the last size change, so a window drag does not redo it per step).
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QSize>
#include <QTimer>

namespace tolvan {

class Background : public QGraphicsItem {
 public:
  Background();
  ~Background() override;

  void setScreenSize(QSizeF size);
  void setFelt(const QColor& center, const QColor& edge);

  // The noise for a target size: seed 42, about half the pixels faint dark specks.
  static QImage makeNoise(QSize size);
  static QSize noiseTarget(QSizeF size);
  // The shared noise image (null until made) and how many were made so far.
  static const QImage& noise();
  static int noiseGenerations();

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), _size); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void _scheduleNoise();
  void _makeNoiseNow();

  QSizeF _size;
  QTimer _timer;
  QColor _center;
  QColor _edge;
};

}  // namespace tolvan
