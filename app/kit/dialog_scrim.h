// The backdrop of every dialog: the screen blurred (Gaussian, sigma 7), its
// saturation reduced to 0.45, then covered with black at 42 %.
#pragma once

#include <QImage>

namespace tolvan {

// Saturation matrix rows (r, g, b weights 0.213, 0.715, 0.072 at saturation 0.45).
inline constexpr float kScrimMatrix[3][3] = {
    {0.56715f, 0.39325f, 0.0396f},
    {0.11715f, 0.84325f, 0.0396f},
    {0.11715f, 0.39325f, 0.4896f},
};
inline constexpr double kScrimBlurSigma = 7.0;
inline constexpr double kScrimBlack = 0.42;

// Separable Gaussian blur in place.
void gaussianBlur(QImage& image, double sigma);
// The colour step alone: the saturation matrix, then the black cover.
QRgb scrimColor(QRgb pixel);
// The whole scrim of a screen shot. Blurs at half resolution (sigma halved),
// which looks the same for a blur this wide and costs a quarter.
QImage makeScrim(const QImage& screen);

}  // namespace tolvan
