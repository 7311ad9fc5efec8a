/*
 * Paints a goat's head emblem, with or without a disc, and a larger logo that sets it before three
 * fanned cards. Both entry points clear a square image and scale the painter so that the helpers
 * can work in a 100-unit box. Layers are painted back to front, so the order of calls decides what
 * covers what. The disc and goat helpers leave their pen and brush behind, while drawCard restores
 * the painter's state.
 */
#include "icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tolvan::assetgen {
namespace {

const QColor kDisc(0x5A8370);
const QColor kDiscDark(0x3E6152);
const QColor kCoat(0xF2EFE2);
const QColor kShade(0xD8D2BC);
const QColor kHorn(0xC9965A);
const QColor kHornDark(0x8A5A22);
const QColor kInk(0x2A2418);

void drawDisc(QPainter& p) {
  // The gradient's centre is 10 units above the disc's, so the light seems to fall from above. The
  // disc's radius of 49 leaves a margin of one unit.
  QRadialGradient g(QPointF(50, 40), 55);
  g.setColorAt(0, kDisc.lighter(115));
  g.setColorAt(1, kDiscDark);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(50, 50), 49, 49);
}

QPainterPath horn(bool left) {
  const double s = left ? 1 : -1;
  // Mirrors the left horn about the centre line x 50: for the right one, 43 becomes 57. The ears
  // work the same way.
  const auto x = [s](double v) { return 50 + s * (v - 50); };
  QPainterPath path;
  path.moveTo(x(43), 31);
  path.cubicTo(x(38), 18, x(28), 12, x(22), 16);
  path.cubicTo(x(18), 19, x(20), 26, x(25), 27);
  path.cubicTo(x(23), 22, x(29), 20, x(33), 24);
  path.cubicTo(x(36), 27, x(38), 31, x(39), 34);
  path.closeSubpath();
  return path;
}

QPainterPath ear(bool left) {
  const double s = left ? 1 : -1;
  const auto x = [s](double v) { return 50 + s * (v - 50); };
  QPainterPath path;
  path.moveTo(x(38), 39);
  path.cubicTo(x(30), 36, x(20), 38, x(16), 44);
  path.cubicTo(x(22), 48, x(32), 47, x(38), 45);
  path.closeSubpath();
  return path;
}

void drawGoat(QPainter& p) {
  const QPen outline(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (bool left : {true, false}) {
    QLinearGradient g(QPointF(50, 34), QPointF(left ? 20 : 80, 14));
    g.setColorAt(0, kHornDark);
    g.setColorAt(1, kHorn);
    p.setPen(outline);
    p.setBrush(g);
    p.drawPath(horn(left));
    p.setBrush(kShade);
    p.drawPath(ear(left));
  }
  // Beard first, so the face overlaps its root.
  QPainterPath beard;
  beard.moveTo(45, 76);
  beard.cubicTo(46, 84, 48, 90, 50, 95);
  beard.cubicTo(52, 90, 54, 84, 55, 76);
  beard.closeSubpath();
  p.setBrush(kShade);
  p.drawPath(beard);
  QPainterPath face;
  face.moveTo(36, 40);
  face.cubicTo(35, 29, 65, 29, 64, 40);
  face.cubicTo(63, 54, 60, 70, 56, 78);
  face.cubicTo(54, 82, 46, 82, 44, 78);
  face.cubicTo(40, 70, 37, 54, 36, 40);
  face.closeSubpath();
  QLinearGradient coat(QPointF(40, 30), QPointF(60, 82));
  coat.setColorAt(0, kCoat);
  coat.setColorAt(1, kShade);
  p.setBrush(coat);
  p.drawPath(face);
  // A forelock of three tufts between the horns.
  QPainterPath tuft;
  tuft.moveTo(42, 34);
  tuft.quadTo(45, 28, 47, 34);
  tuft.quadTo(50, 27, 53, 34);
  tuft.quadTo(55, 28, 58, 34);
  // The tufts are an open line; without clearing the brush Qt would fill them with the coat
  // gradient. The pen is still the outline set in the loop above.
  p.setBrush(Qt::NoBrush);
  p.drawPath(tuft);
  // Eyes with the goat's level pupils.
  p.setPen(Qt::NoPen);
  for (double ex : {43.5, 56.5}) {
    p.setBrush(QColor(0xE8C26A));
    p.drawEllipse(QPointF(ex, 47), 3.6, 3.0);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(ex - 2.6, 46.2, 5.2, 1.6), 0.8, 0.8);
  }
  // Muzzle and nostrils.
  p.setBrush(QColor(0xE6D9C3));
  p.drawEllipse(QPointF(50, 72), 7, 5.5);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(47.5, 71.5), 1.1, 1.6);
  p.drawEllipse(QPointF(52.5, 71.5), 1.1, 1.6);
  p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath mouth;
  mouth.moveTo(47.5, 75.5);
  mouth.quadTo(50, 77.5, 52.5, 75.5);
  p.drawPath(mouth);
}

void drawCard(QPainter& p, double angle, const QString& pip, const QColor& pipColor) {
  p.save();
  // The pivot lies 30 units below the card's lower edge, so turning by angle fans the cards out.
  // At angle 0 the card covers x 35 to 65 and y 12 to 56.
  p.translate(50, 86);
  p.rotate(angle);
  const QRectF card(-15, -74, 30, 44);
  p.setPen(QPen(QColor(0x7A7466), 0.8));
  p.setBrush(QColor(0xFBF8EE));
  p.drawRoundedRect(card, 3, 3);
  QFont f("DejaVu Sans");
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(pipColor);
  p.drawText(QRectF(card.left() + 2, card.top() + 1, 12, 12), Qt::AlignCenter, pip);
  p.restore();
}

}  // namespace

QImage drawIcon(int size, bool withDisc) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The divisor must be a floating-point number: in integers, 16 / 100 would be zero.
  p.scale(size / 100.0, size / 100.0);
  if (withDisc) drawDisc(p);
  drawGoat(p);
  return image;
}

QImage drawSplashLogo(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  p.scale(size / 100.0, size / 100.0);
  // Three cards fanned behind the emblem, peeking out at the top.
  drawCard(p, -28, QString::fromUtf8("♣"), QColor(0x1F2315));
  drawCard(p, 28, QString::fromUtf8("♦"), QColor(0xB23A2E));
  // The upright card goes last, to overlap both tilted ones.
  drawCard(p, 0, QString::fromUtf8("♠"), QColor(0x1F2315));
  p.save();
  // Shrinks the emblem about its centre and moves that centre to (50, 56). The disc's radius
  // becomes 0.78 × 49 = 38.22 and its top y 17.78, so the middle card, which starts at y 12, shows
  // above it.
  p.translate(50, 56);
  p.scale(0.78, 0.78);
  p.translate(-50, -50);
  drawDisc(p);
  p.setPen(QPen(QColor(0xE0A868), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(50, 50), 49, 49);
  drawGoat(p);
  p.restore();
  return image;
}

}  // namespace tolvan::assetgen
