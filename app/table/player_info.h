// A seat's label: a dark box with a small card and the seat's card points of the round
// (never marks), the soloist mark and the name; the whole label is outlined in amber while its seat acts.
// Opponents' names are cut with an ellipsis to the slot the table gives them.
#pragma once

#include <optional>

#include <QFont>
#include <QGraphicsItem>
#include <QString>

namespace tolvan {

class PlayerInfo : public QGraphicsItem {
 public:
  PlayerInfo();

  QString name() const { return _name; }
  void setName(const QString& name);
  void setScore(int points);
  QString scoreText() const { return _score; }
  void setSoloist(bool soloist);
  bool soloist() const { return _soloist; }
  void setMaxWidth(std::optional<double> width);
  void setHighlighted(bool on);

  double width() const { return _width; }
  double height() const { return _boxHeight; }
  double nameX() const;
  double boxWidth() const { return _boxWidth; }

  // The longest prefix of name, trailing spaces removed, followed by "…",
  // that fits in available px; the whole name when it fits; empty when nothing does.
  static QString ellipsised(const QString& name, double available, const QFont& font);
  static QFont labelFont();

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void _relay();

  QString _name;
  QString _shownName;
  QString _score = "0";
  bool _soloist = false;
  bool _highlighted = false;
  std::optional<double> _maxWidth;
  double _boxWidth = 0;
  double _boxHeight = 0;
  double _width = 0;
};

}  // namespace tolvan
