// A card sliding over felt: noise from a fixed-seed generator, band-passed
// (two one-pole filters whose cut-off sweeps down as the card slows), shaped
// by a quick attack and a longer decay. About 150 ms, peak well below full
// scale so it sits under everything else.
#include "move_sound.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include <QDataStream>
#include <QIODevice>

namespace assetgen {

QByteArray moveSoundWav() {
  constexpr int kRate = 22050;
  constexpr int kSamples = kRate * 150 / 1000;
  std::uint32_t state = 42;
  auto noise = [&] {
    state = state * 134775813u + 1u;
    return (static_cast<double>(state >> 8) / (1 << 24)) * 2.0 - 1.0;
  };
  QByteArray pcm;
  pcm.reserve(kSamples * 2);
  double low = 0, lower = 0;
  for (int i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const double cutoff = 5200.0 - 3600.0 * t;  // Hz
    const double a = 1.0 - std::exp(-2.0 * M_PI * cutoff / kRate);
    const double b = 1.0 - std::exp(-2.0 * M_PI * 500.0 / kRate);
    const double n = noise();
    low += a * (n - low);
    lower += b * (low - lower);
    const double band = low - lower;
    const double envelope = std::min(1.0, t / 0.12) * std::pow(1.0 - t, 2.2);
    const double v = std::clamp(band * envelope * 1.9, -1.0, 1.0);
    const auto sample = static_cast<std::int16_t>(std::lround(v * 14000));
    pcm.append(static_cast<char>(sample & 0xFF));
    pcm.append(static_cast<char>((sample >> 8) & 0xFF));
  }
  QByteArray wav;
  QDataStream out(&wav, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << static_cast<quint32>(36 + pcm.size());
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << static_cast<quint32>(pcm.size());
  out.writeRawData(pcm.constData(), static_cast<int>(pcm.size()));
  return wav;
}

}  // namespace assetgen
