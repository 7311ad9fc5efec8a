/*
 * Paints the felt as a gradient with a noise image stretched over it. A size change goes through
 * _scheduleNoise(), which keeps the shared image, makes one at once or starts the timer; until a
 * new one is ready, paint() stretches the old one.
 */
#include "table/background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>
#include <QRadialGradient>

namespace tolvan {

namespace {
QImage& sharedNoise() {
  static QImage image;
  return image;
}
int& generations() {
  static int count = 0;
  return count;
}
}  // namespace

Background::Background() {
  setZValue(-1);
  _timer.setSingleShot(true);
  _timer.setInterval(220);
  // The item is no QObject, so the connection has no receiver; it ends with _timer, which is a
  // member.
  QObject::connect(&_timer, &QTimer::timeout, [this] { _makeNoiseNow(); });
}

Background::~Background() { _timer.stop(); }

const QImage& Background::noise() { return sharedNoise(); }
int Background::noiseGenerations() { return generations(); }

// The lower limit keeps an empty size from giving a null image; 2000.4 × 900.6 becomes 1600 × 901.
QSize Background::noiseTarget(QSizeF size) {
  return QSize(std::clamp(static_cast<int>(std::lround(size.width())), 1, 1600),
               std::clamp(static_cast<int>(std::lround(size.height())), 1, 1600));
}

QImage Background::makeNoise(QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  std::uint32_t state = 42;
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      state = state * 1103515245u + 12345u;
      // c runs from 0 to 13 and d from −7 to 6. For c = 2 the pixel is black with alpha 5, for c =
      // 7 fully transparent, and for c = 10 a near-black 3 with alpha 3.
      const int c = static_cast<int>((state >> 16) % 14);
      const int d = c - 7;
      const int v = c <= 7 ? 0 : d;
      line[x] = qRgba(v, v, v, std::abs(d));
    }
  }
  ++generations();
  return image;
}

void Background::setScreenSize(QSizeF size) {
  // Must come before _size changes, since boundingRect() is computed from it.
  prepareGeometryChange();
  _size = size;
  update();
  _scheduleNoise();
}

void Background::setFelt(const QColor& center, const QColor& edge) {
  if (center == _center && edge == _edge) return;
  _center = center;
  _edge = edge;
  update();
}

void Background::_scheduleNoise() {
  const QSize target = noiseTarget(_size);
  if (sharedNoise().size() == target) {
    _timer.stop();
    return;
  }
  if (sharedNoise().isNull()) {
    _makeNoiseNow();
    return;
  }
  _timer.start();  // restarts a pending timer
}

void Background::_makeNoiseNow() {
  sharedNoise() = makeNoise(noiseTarget(_size));
  update();
}

void Background::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const double w = _size.width();
  // A width of 1700 gives a radius of 1000; below 1020 the radius stays at 600.
  QRadialGradient gradient(QPointF(w / 2, 200), std::max(w / 1.7, 600.0));
  gradient.setColorAt(0, _center);
  gradient.setColorAt(1, _edge);
  painter->fillRect(boundingRect(), gradient);
  if (!sharedNoise().isNull()) painter->drawImage(boundingRect(), sharedNoise());
}

}  // namespace tolvan
