// The table's one sound, the card move, from a small pool of players prepared
// at start-up so it starts without delay. Plays only when the table's pace has
// sound (it has none with the sound off or while replaying), and never lets an
// audio failure reach the game: each failure is one line on the debug log. The sound ships as WAV, which
// QSoundEffect plays without a decoder.
#pragma once

#include <QString>

#include "core/table_pace.h"

namespace tolvan {

class GameAudio {
 public:
  static constexpr const char* kMoveSound = "move.wav";

  // Prepares the pool; nothing when already prepared. The caller leaves it
  // unprepared while the sound is off.
  static void preload();
  static void move(const TablePace& pace);
  static bool preloaded();
  // True while a prepared player still reads its sound. The reading runs on a
  // thread of the audio library, which leaves its objects behind if the process
  // ends meanwhile; tests wait for it.
  static bool loading();
  // Frees the players; called before the application object goes.
  static void release();
  // The asset folder sounds are read from (tests point it elsewhere).
  static void setSoundFolder(const QString& url);
};

}  // namespace tolvan
