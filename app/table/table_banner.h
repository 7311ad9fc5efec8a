// The table's narration: one centred banner, a speech bubble per seat, and
// the counter that lets a flashed banner clear itself only if nothing else
// was shown since. Banner and bubbles are anchored at their centres.
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QString>

namespace tolvan {

// A rounded plate with one centred line of text.
class TextPlate : public QGraphicsItem {
 public:
  QString text() const { return _text; }
  bool shown() const { return isVisible(); }
  double plateWidth() const { return _size.width(); }
  double plateHeight() const { return _size.height(); }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void _show(const QString& text, QColor color, QSizeF padding, QColor fill, QColor outline, double outlineWidth);
  void _clear();

 private:
  QString _text;
  QColor _color;
  QColor _fill;
  QColor _outline;
  double _outlineWidth = 0;
  QSizeF _size;
};

class SeatBubble : public TextPlate {
 public:
  SeatBubble() { setVisible(false); }
  // A refusal is drawn in the muted, declined colour.
  void show(const QString& text, bool declined);
  void hide() { _clear(); }
};

class TableBanner : public TextPlate {
 public:
  TableBanner() { setVisible(false); }
  void show(const QString& text);
  void clear() { _clear(); }
};

// The one-line reason above the hand why a card may not be played.
class HandReason : public TextPlate {
 public:
  HandReason() { setVisible(false); }
  void show(const QString& text);
  void clear() { _clear(); }
};

class BannerFlash {
 public:
  int mark() { return ++_count; }
  int count() const { return _count; }

 private:
  int _count = 0;
};

QFont plateFont();

}  // namespace tolvan
