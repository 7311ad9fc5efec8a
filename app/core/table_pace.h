// What the card table is told by the game that runs it: how fast it moves
// (TablePace) and how it shows the person's hand and the felt (TableLook);
// and what the game object is told by its screen about the person's controls
// (PlayControls). None of them reads the settings. The zero pace, TablePace{}, is the replay's: every card jumps,
// nothing pauses and nothing is heard.
#pragma once

#include <QColor>

namespace tolvan {

struct TablePace {
  double animBase = 0;  // seconds; a flight takes 0.28 of it, a gathering move or a card's growth 0.2
  int beatMs = 0;       // the pause between two steps of the table
  int trickHoldMs = 0;  // how long a full trick stays when no tap clears it
  bool sound = false;

  // Replaying or catching up: no animation at all.
  bool still() const { return animBase <= 0; }
  double flightSeconds() const { return animBase * 0.28; }
  double gatherSeconds() const { return animBase * 0.2; }
  bool operator==(const TablePace&) const = default;
};

struct TableLook {
  bool descendingHand = false;
  bool highlightPlayable = false;  // dim the cards that may not be played
  bool trickSeats = true;          // a name tag under each card of the trick
  QColor feltCenter;
  QColor feltEdge;
  bool operator==(const TableLook&) const = default;
};

struct PlayControls {
  bool tapToClear = true;   // the round's end waits for a tap
  bool dragToTable = true;  // a card dragged up onto the felt is played
  bool undoEnabled = true;
  bool operator==(const PlayControls&) const = default;
};

}  // namespace tolvan
