// GameSkin: the app's one look (colours, fonts, corner radius), and AppSkin,
// the root element that carries it. Fonts are the embedded "Aeromatics"
// (titles) and "Ropa" (body).
#pragma once

#include <array>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace tolvan {

struct GameSkin {
  QString id;
  std::array<QColor, 2> feltColors;
  QPointF feltCenter;  // alignment units, -1 … 1 across the element
  double feltRadius;   // fraction of the shorter side
  std::array<QColor, 2> panelColors;
  QColor dialogColor;
  QColor lineColor;
  QColor accent;
  QColor accentDark;
  QColor accentMid;
  QColor accentLip;
  QColor onAccent;
  QColor labelShadow;
  QColor textColor;
  QColor mutedColor;
  QColor warmColor;
  QString titleFont;
  QString bodyFont;
  double cornerRadius;

  // Top to bottom gradient of a raised accent face.
  std::array<QColor, 3> accentFace() const { return {accent, accentMid, accentDark}; }

  // The skin of the nearest AppSkin above widget; the app's skin when the
  // widget is not (yet) inside one.
  static const GameSkin& of(const QWidget* widget);
  static const GameSkin& tolvan();

  // Fonts at a pixel size; weight and letter spacing as the screens ask.
  QFont title(int px, QFont::Weight weight = QFont::Black, double letterSpacing = 0) const;
  QFont body(int px, QFont::Weight weight = QFont::Normal) const;
};

// The root element that carries the skin; the skin never changes while the app runs.
class AppSkin : public QWidget {
  Q_OBJECT
 public:
  explicit AppSkin(const GameSkin& skin, QWidget* parent = nullptr);
  const GameSkin& skin() const { return _skin; }
  // The one child that fills the element.
  void setChild(QWidget* child);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const GameSkin& _skin;
  QWidget* _child = nullptr;
};

// A colour mixed toward black by t (each channel c becomes c × (1 − t)).
QColor mixTowardBlack(const QColor& c, double t);

// Registers the embedded fonts under their family names; safe to call twice.
void registerSkinFonts();

}  // namespace tolvan
