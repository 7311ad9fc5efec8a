// The table's one sound, the card move, from a small pool of players prepared
// at start-up so it starts without delay. Honours the sound setting, is silent
// while fast-forwarding, and never lets an audio failure reach the game: each
// failure is one line on the debug log. The sound ships as WAV, which
// QSoundEffect plays without a decoder.
#pragma once

#include <QString>

namespace tolvan {

class GameAudio {
 public:
  static constexpr const char* kMoveSound = "move.wav";

  // Prepares the pool; nothing when already prepared or the sound is off.
  static void preload();
  static void move();
  static bool preloaded();
  // Frees the players; called before the application object goes.
  static void release();
  // The asset folder sounds are read from (tests point it elsewhere).
  static void setSoundFolder(const QString& url);
};

}  // namespace tolvan
