/*
 * Turns a screenshot into the blurred, tinted and darkened picture for behind a dialog. makeScrim
 * shrinks the shot to half size, blurs it in place with gaussianBlur and then passes each pixel
 * through scrimColor. The result keeps the halved size.
 */
#include "kit/dialog_scrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvan {
namespace {

std::vector<float> kernel(double sigma) {
  // Cuts the curve at three sigma: sigma 2 gives radius 6 and 13 weights. Sigma must be above
  // zero, as it divides below.
  const int radius = std::max(1, int(std::ceil(sigma * 3)));
  std::vector<float> k(2 * radius + 1);
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    k[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    sum += k[i + radius];
  }
  // Weights that sum to 1 keep an evenly coloured area at its colour.
  for (float& v : k) v /= sum;
  return k;
}

// One pass along rows (horizontal) or columns, clamping at the edges.
void blurPass(const QImage& in, QImage& out, const std::vector<float>& k, bool horizontal) {
  const int radius = int(k.size() / 2);
  const int w = in.width(), h = in.height();
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
        const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
        const QRgb p = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
        const float f = k[i + radius];
        r += f * qRed(p);
        g += f * qGreen(p);
        b += f * qBlue(p);
        a += f * qAlpha(p);
      }
      dst[x] = qRgba(int(r + 0.5f), int(g + 0.5f), int(b + 0.5f), int(a + 0.5f));
    }
  }
}

}  // namespace

void gaussianBlur(QImage& image, double sigma) {
  // blurPass reads and writes pixels as 32-bit QRgb, so the format is fixed here. Premultiplied
  // colours keep transparent pixels from tinting their neighbours.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const auto k = kernel(sigma);
  QImage tmp(image.size(), image.format());
  // Two one-way passes equal the full two-dimensional blur: at radius 6 they read 26 pixels
  // instead of 169. Each pass needs a separate target, as it still reads neighbours of pixels
  // already written.
  blurPass(image, tmp, k, true);
  blurPass(tmp, image, k, false);
}

QRgb scrimColor(QRgb p) {
  const float c[3] = {float(qRed(p)), float(qGreen(p)), float(qBlue(p))};
  int out[3];
  for (int row = 0; row < 3; ++row) {
    const float v = kScrimMatrix[row][0] * c[0] + kScrimMatrix[row][1] * c[1] + kScrimMatrix[row][2] * c[2];
    out[row] = std::clamp(int(std::lround(v * (1 - kScrimBlack))), 0, 255);
  }
  return qRgba(out[0], out[1], out[2], qAlpha(p));
}

QImage makeScrim(const QImage& screen) {
  if (screen.isNull()) return {};
  // At least 1, since halving a 1 px side would give 0 and an empty image.
  QImage small = screen.scaled(std::max(1, screen.width() / 2), std::max(1, screen.height() / 2),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Half the size, half the sigma, measured in device pixels of the shot.
  gaussianBlur(small, kScrimBlurSigma * screen.devicePixelRatio() / 2);
  for (int y = 0; y < small.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(small.scanLine(y));
    for (int x = 0; x < small.width(); ++x) line[x] = scrimColor(line[x]);
  }
  return small;
}

}  // namespace tolvan
