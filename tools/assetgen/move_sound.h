// The card-move sound: a short, soft swish of filtered noise.
#pragma once

#include <QByteArray>

namespace assetgen {

// A complete 16-bit mono WAV file at 22050 Hz.
QByteArray moveSoundWav();

}  // namespace assetgen
