// The twelve court figures of the sprite sheet: the upper half of a jack,
// queen or king, drawn in a 76 × 61 design box and cut at the waist so that
// the card shows it twice, head to head. Colours follow the suit; the rank
// decides the headwear, hair and what the figure holds.
#include "figures.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace assetgen {

namespace {

struct Palette {
  QColor robe;
  QColor robeDark;
  QColor trim;
  QColor ink;
};

// Clubs are the default branch, so an unknown letter gets the green robe rather than an error.
Palette paletteFor(char suit) {
  switch (suit) {
    case 'd':
      return {QColor("#C8432F"), QColor("#8E2A1E"), QColor("#E9BC52"), QColor("#C2222B")};
    case 'h':
      return {QColor("#B3283A"), QColor("#7A1A28"), QColor("#4A68B8"), QColor("#C2222B")};
    case 's':
      return {QColor("#2B4A86"), QColor("#1B2F5A"), QColor("#E2B652"), QColor("#1B1D17")};
    default:
      return {QColor("#2F7040"), QColor("#1D4829"), QColor("#E2B652"), QColor("#1B1D17")};
  }
}

const QColor kOutline("#2A2016");
const QColor kSkin("#F3D4B2");
const QColor kGold("#E7BE4F");

// The suit sign in a size × size box with its top-left corner at (x, y).
QPainterPath suitShape(char suit, double x, double y, double size) {
  QPainterPath p;
  // Maps unit coordinates onto the box, so each shape is written once for all sizes. With x 34.5,
  // y 44 and size 7, at(0.5, 0) is (38, 44).
  auto at = [&](double u, double v) { return QPointF(x + u * size, y + v * size); };
  switch (suit) {
    case 'd':
      p.moveTo(at(0.5, 0));
      p.lineTo(at(0.92, 0.5));
      p.lineTo(at(0.5, 1));
      p.lineTo(at(0.08, 0.5));
      p.closeSubpath();
      break;
    case 'h':
      p.moveTo(at(0.5, 0.98));
      p.cubicTo(at(0.14, 0.66), at(0, 0.48), at(0, 0.3));
      p.cubicTo(at(0, 0.12), at(0.14, 0.01), at(0.28, 0.01));
      p.cubicTo(at(0.39, 0.01), at(0.47, 0.08), at(0.5, 0.18));
      p.cubicTo(at(0.53, 0.08), at(0.61, 0.01), at(0.72, 0.01));
      p.cubicTo(at(0.86, 0.01), at(1, 0.12), at(1, 0.3));
      p.cubicTo(at(1, 0.48), at(0.86, 0.66), at(0.5, 0.98));
      break;
    case 's':
      p.moveTo(at(0.5, 0));
      p.cubicTo(at(0.88, 0.33), at(1, 0.48), at(1, 0.62));
      p.cubicTo(at(1, 0.79), at(0.87, 0.88), at(0.73, 0.88));
      p.cubicTo(at(0.64, 0.88), at(0.57, 0.84), at(0.53, 0.77));
      p.cubicTo(at(0.54, 0.88), at(0.59, 0.95), at(0.68, 1));
      p.lineTo(at(0.32, 1));
      p.cubicTo(at(0.41, 0.95), at(0.46, 0.88), at(0.47, 0.77));
      p.cubicTo(at(0.43, 0.84), at(0.36, 0.88), at(0.27, 0.88));
      p.cubicTo(at(0.13, 0.88), at(0, 0.79), at(0, 0.62));
      p.cubicTo(at(0, 0.48), at(0.12, 0.33), at(0.5, 0));
      break;
    default:
      p.addEllipse(at(0.5, 0.23), 0.21 * size, 0.21 * size);
      p.addEllipse(at(0.26, 0.57), 0.21 * size, 0.21 * size);
      p.addEllipse(at(0.74, 0.57), 0.21 * size, 0.21 * size);
      p.moveTo(at(0.5, 0.4));
      p.cubicTo(at(0.52, 0.72), at(0.58, 0.9), at(0.7, 1));
      p.lineTo(at(0.3, 1));
      p.cubicTo(at(0.42, 0.9), at(0.48, 0.72), at(0.5, 0.4));
      // The stem's tip starts at 0.4, inside the top circle, which reaches down to 0.44. Under the
      // default odd-even rule that overlap would be left as a hole; the winding rule fills it.
      p.setFillRule(Qt::WindingFill);
      break;
  }
  return p;
}

// Leaves its pen and brush set on the painter, so code that draws directly afterwards has to
// choose its own first. The width is in design units: at 3 pixels per unit the default 0.7 gives a
// 2.1 pixel line.
void outlined(QPainter& g, const QPainterPath& path, const QBrush& fill, double width = 0.7) {
  g.setPen(QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.setBrush(fill);
  g.drawPath(path);
}

// Shoulders and robe down to the cut at y 61, with a trimmed collar and the
// suit sign on the chest.
void drawRobe(QPainter& g, const Palette& c, char suit, int number) {
  QPainterPath robe;
  robe.moveTo(13, 61);
  robe.cubicTo(14, 48, 18, 41, 28, 38.5);
  robe.lineTo(48, 38.5);
  robe.cubicTo(58, 41, 62, 48, 63, 61);
  robe.closeSubpath();
  QLinearGradient shade(0, 38, 0, 61);
  shade.setColorAt(0, c.robe);
  shade.setColorAt(1, c.robeDark);
  outlined(g, robe, shade);

  // A centre panel in the trim colour, with a row of small studs.
  QPainterPath panel;
  panel.moveTo(32, 40);
  panel.lineTo(44, 40);
  panel.lineTo(47, 61);
  panel.lineTo(29, 61);
  panel.closeSubpath();
  // The king's panel is gold in every suit; the other ranks take the suit's trim.
  outlined(g, panel, number == 13 ? QBrush(kGold) : QBrush(c.trim), 0.5);
  g.setPen(Qt::NoPen);
  g.setBrush(kOutline);
  for (int i = 0; i < 3; ++i) g.drawEllipse(QPointF(38, 52 + i * 3.2), 0.55, 0.55);

  // The collar.
  QPainterPath collar;
  collar.moveTo(27, 39);
  collar.quadTo(38, 47, 49, 39);
  collar.quadTo(38, 43, 27, 39);
  outlined(g, collar, QColor("#F6F0DE"), 0.5);

  // A light, outlined sign of size 7 with the inked one of size 5 on top. Both are centred on (38,
  // 47.5), so moving one means moving the other.
  outlined(g, suitShape(suit, 34.5, 44, 7), QColor("#FFFDF5"), 0.45);
  g.setPen(Qt::NoPen);
  g.setBrush(c.ink);
  g.drawPath(suitShape(suit, 35.5, 45, 5));
}

// Has to run after drawRobe, because the neck ends at y 39, over the robe's top edge at 38.5, and
// before the beard and headwear, which lie over the face and hair.
void drawHead(QPainter& g, const QColor& hair, int number) {
  // Neck, then face.
  outlined(g, [] {
    QPainterPath p;
    p.addRect(35, 30, 6, 9);
    return p;
  }(), kSkin, 0.5);
  if (number == 12) {
    // Long hair behind the face, falling to the shoulders.
    QPainterPath back;
    back.moveTo(29, 22);
    back.cubicTo(27, 32, 26, 38, 24, 42);
    back.lineTo(52, 42);
    back.cubicTo(50, 38, 49, 32, 47, 22);
    back.closeSubpath();
    outlined(g, back, hair, 0.6);
  }
  QPainterPath face;
  // Spans x 29.8 to 46.2 at its widest, y 24. The hair on top starts and ends at exactly those two
  // points, so the two shapes must change together.
  face.addEllipse(QPointF(38, 24), 8.2, 9.6);
  outlined(g, face, kSkin);

  // Eyes, brows, nose and mouth.
  g.setPen(Qt::NoPen);
  g.setBrush(kOutline);
  g.drawEllipse(QPointF(35, 23.5), 0.8, 0.9);
  g.drawEllipse(QPointF(41, 23.5), 0.8, 0.9);
  g.setPen(QPen(kOutline, 0.55, Qt::SolidLine, Qt::RoundCap));
  g.setBrush(Qt::NoBrush);
  g.drawLine(QPointF(33.5, 21.3), QPointF(36.4, 21.0));
  g.drawLine(QPointF(39.6, 21.0), QPointF(42.5, 21.3));
  g.drawPolyline(QPolygonF({QPointF(38, 24), QPointF(37.3, 27.3), QPointF(38.6, 27.6)}));
  g.setPen(QPen(QColor("#A8433A"), 0.8, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. From 200° over
  // 140° is the lower part of the ellipse, which reads as a smile.
  g.drawArc(QRectF(35.8, 28.2, 4.4, 2.2), 200 * 16, 140 * 16);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(226, 120, 110, 70));
  g.drawEllipse(QPointF(33.6, 27), 1.5, 1);
  g.drawEllipse(QPointF(42.4, 27), 1.5, 1);

  // Hair on top of the head.
  QPainterPath top;
  top.moveTo(29.8, 24);
  top.cubicTo(29, 15, 34, 13.5, 38, 13.8);
  top.cubicTo(42, 13.5, 47, 15, 46.2, 24);
  top.cubicTo(44, 19, 41, 18, 38, 18.5);
  top.cubicTo(35, 18, 32, 19, 29.8, 24);
  outlined(g, top, hair, 0.6);
}

// The beard's inner edge crosses x 38 at y 30.5, just under the mouth, whose arc bottoms out at y
// 30.4. The moustache stays above the arc, so the mouth drawn by drawHead remains visible between
// them.
void drawBeard(QPainter& g, const QColor& hair) {
  QPainterPath beard;
  beard.moveTo(30.5, 25);
  beard.cubicTo(31, 34, 35, 38, 38, 38.5);
  beard.cubicTo(41, 38, 45, 34, 45.5, 25);
  beard.cubicTo(43.5, 29, 41.5, 30.5, 38, 30.5);
  beard.cubicTo(34.5, 30.5, 32.5, 29, 30.5, 25);
  outlined(g, beard, hair, 0.55);
  // The moustache.
  QPainterPath m;
  m.moveTo(34, 28.6);
  m.quadTo(38, 26.4, 42, 28.6);
  m.quadTo(38, 28, 34, 28.6);
  outlined(g, m, hair, 0.45);
}

// The base at y 16 lies over the hair, whose top is near y 13.8, so the crown must be drawn after
// drawHead.
void drawCrown(QPainter& g, const Palette& c) {
  QPainterPath crown;
  crown.moveTo(29.5, 16);
  crown.lineTo(29, 6);
  crown.lineTo(32.8, 10.5);
  crown.lineTo(35.2, 4);
  crown.lineTo(38, 9.5);
  crown.lineTo(40.8, 4);
  crown.lineTo(43.2, 10.5);
  crown.lineTo(47, 6);
  crown.lineTo(46.5, 16);
  crown.closeSubpath();
  outlined(g, crown, kGold, 0.6);
  g.setPen(Qt::NoPen);
  g.setBrush(c.robe);
  g.drawEllipse(QPointF(38, 13), 1.4, 1.4);
  g.setBrush(c.trim == kGold ? QColor("#4A68B8") : c.trim);
  g.drawEllipse(QPointF(33, 13.4), 1, 1);
  g.drawEllipse(QPointF(43, 13.4), 1, 1);
}

void drawTiara(QPainter& g, const Palette& c) {
  QPainterPath tiara;
  tiara.moveTo(30.5, 16.5);
  tiara.quadTo(38, 13, 45.5, 16.5);
  tiara.lineTo(44, 11.5);
  tiara.lineTo(41, 13.4);
  tiara.lineTo(38, 8);
  tiara.lineTo(35, 13.4);
  tiara.lineTo(32, 11.5);
  tiara.closeSubpath();
  outlined(g, tiara, kGold, 0.55);
  g.setPen(Qt::NoPen);
  g.setBrush(c.robe);
  g.drawEllipse(QPointF(38, 12.6), 1.2, 1.2);
}

void drawCap(QPainter& g, const Palette& c) {
  // A soft beret tilted to one side, with a feather.
  QPainterPath feather;
  // Drawn before the beret, which then hides the feather's root near x 44.
  feather.moveTo(44, 13);
  feather.cubicTo(50, 6, 56, 5, 60, 3);
  feather.cubicTo(57, 8, 52, 11, 45, 15);
  feather.closeSubpath();
  outlined(g, feather, QColor("#F6F0DE"), 0.5);
  QPainterPath cap;
  cap.moveTo(28, 18);
  cap.cubicTo(27, 9, 36, 7, 41, 8);
  cap.cubicTo(48, 9, 50, 14, 48, 17.5);
  cap.cubicTo(41, 15, 34, 15.5, 28, 18);
  // Diamonds have the trim #E9BC52, so their beret takes the dark robe red; hearts keep their blue
  // trim. The literal repeats the value in paletteFor and has to change with it.
  outlined(g, cap, c.trim == kGold || c.trim == QColor("#E9BC52") ? c.robeDark : c.trim, 0.6);
  QPainterPath band;
  band.moveTo(28, 18);
  // The same curve as the beret's lower edge, run backwards, so the band joins it without a gap.
  band.cubicTo(34, 15.5, 41, 15, 48, 17.5);
  band.lineTo(47.6, 19);
  band.cubicTo(41, 16.8, 34, 17.2, 28.4, 19.6);
  band.closeSubpath();
  outlined(g, band, kGold, 0.4);
}

// What the figure holds at its side: a sceptre, a flower, a halberd.
void drawAttribute(QPainter& g, const Palette& c, int number) {
  if (number == 13) {
    g.setPen(QPen(kOutline, 2.4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(56, 61), QPointF(58, 30));
    g.setPen(QPen(kGold, 1.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(56, 61), QPointF(58, 30));
    QPainterPath orb;
    orb.addEllipse(QPointF(58.2, 27.5), 3, 3);
    outlined(g, orb, kGold, 0.55);
    g.setPen(QPen(kOutline, 0.6));
    g.drawLine(QPointF(58.2, 22.5), QPointF(58.2, 24.5));
    g.drawLine(QPointF(57.2, 23.5), QPointF(59.2, 23.5));
  } else if (number == 12) {
    g.setPen(QPen(QColor("#3E6B34"), 1.1, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(20, 58), QPointF(17.5, 38));
    QPainterPath leaf;
    leaf.moveTo(18.6, 47);
    leaf.quadTo(14, 45, 13.5, 41.5);
    leaf.quadTo(17.5, 42.5, 18.6, 47);
    outlined(g, leaf, QColor("#5D9A4A"), 0.4);
    for (int i = 0; i < 5; ++i) {
      QPainterPath petal;
      const double a = i * 72.0;
      // Petals sit 72° apart on a circle of radius 2.1 around (17.5, 35): the first is centred at
      // (19.6, 35), the second near (18.15, 37). Their radius of 1.9 stops 0.2 short of the
      // middle, so the heart drawn last closes the gap.
      petal.addEllipse(QPointF(17.5 + 2.1 * std::cos(qDegreesToRadians(a)), 35 + 2.1 * std::sin(qDegreesToRadians(a))),
                       1.9, 1.9);
      outlined(g, petal, c.robe.lighter(125), 0.35);
    }
    QPainterPath heart;
    heart.addEllipse(QPointF(17.5, 35), 1.1, 1.1);
    outlined(g, heart, kGold, 0.3);
  } else {
    g.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(19, 61), QPointF(17, 14));
    g.setPen(QPen(QColor("#9A6B3A"), 1.3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(19, 61), QPointF(17, 14));
    QPainterPath blade;
    // Covers the shaft's round end at y 14, so the blade has to follow both strokes of the shaft.
    blade.moveTo(17, 6);
    blade.lineTo(19, 14);
    blade.lineTo(22.5, 17);
    blade.lineTo(17.3, 18);
    blade.lineTo(12.5, 17);
    blade.lineTo(15.2, 14);
    blade.closeSubpath();
    outlined(g, blade, QColor("#D7DCE0"), 0.5);
  }
}

// Spades and clubs get the darker shade of each pair. The default branch is the king's grey, which
// also serves any rank other than 11 or 12.
QColor hairFor(int number, char suit) {
  const bool dark = suit == 's' || suit == 'c';
  switch (number) {
    case 11:
      return dark ? QColor("#4A3020") : QColor("#8A5A2B");
    case 12:
      return dark ? QColor("#3A2A1E") : QColor("#C9923E");
    default:
      return dark ? QColor("#8C8C86") : QColor("#B9B2A0");
  }
}

}  // namespace

QImage renderFigure(int number, char suit, int pixelsPerUnit) {
  QImage image(76 * pixelsPerUnit, 61 * pixelsPerUnit, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter g(&image);
  g.setRenderHint(QPainter::Antialiasing);
  // From here on the helpers draw in design units; with pixelsPerUnit 3 the image is 228 × 183
  // pixels.
  g.scale(pixelsPerUnit, pixelsPerUnit);
  const Palette c = paletteFor(suit);
  const QColor hair = hairFor(number, suit);
  // The layers go back to front: the robe hides the lower end of whatever the figure holds, the
  // head covers the robe's top edge, and the headwear covers the hair.
  drawAttribute(g, c, number);
  drawRobe(g, c, suit, number);
  drawHead(g, hair, number);
  if (number == 13) {
    drawBeard(g, hair);
    drawCrown(g, c);
  } else if (number == 12) {
    drawTiara(g, c);
  } else {
    drawCap(g, c);
  }
  return image;
}

QImage renderShadow(int pixelsPerUnit) {
  // This painter is not scaled, so the gradients run in pixels: at 3 pixels per unit the strip is
  // 30 × 405.
  const int w = 10 * pixelsPerUnit, h = 135 * pixelsPerUnit;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter g(&image);
  // Dark at the card's side (right), fading outwards; soft at both ends.
  QLinearGradient across(0, 0, w, 0);
  across.setColorAt(0, QColor(0, 0, 0, 0));
  across.setColorAt(0.55, QColor(0, 0, 0, 46));
  across.setColorAt(1, QColor(0, 0, 0, 84));
  g.fillRect(QRectF(0, 0, w, h), across);
  // Keeps the colour already painted and multiplies its alpha by that of the next fill, so only
  // the second gradient's alpha counts. At 4% of the height that is half, which turns the right
  // edge's 84 into about 42.
  g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QLinearGradient along(0, 0, 0, h);
  along.setColorAt(0, QColor(0, 0, 0, 0));
  along.setColorAt(0.08, QColor(0, 0, 0, 255));
  along.setColorAt(0.92, QColor(0, 0, 0, 255));
  along.setColorAt(1, QColor(0, 0, 0, 0));
  g.fillRect(QRectF(0, 0, w, h), along);
  return image;
}

}  // namespace assetgen
