// The exact solver for the last cards of a sampled deal: with every hand
// known, each player plays the card that minimizes its own outcome value, and
// the positions met on the way are memoized.
#pragma once

#include <cstddef>
#include <vector>

#include "neural/search_state.h"

namespace tolvan {

class ExactSolver {
 public:
  // With pointsTieBreak, among cards of equal value the player to move takes
  // the one whose line brings its side the most card points.
  explicit ExactSolver(bool pointsTieBreak = false) : _pointsTieBreak(pointsTieBreak) {}

  // The soloist's final card points from state, with a fresh memo.
  int finalSoloistPoints(const SearchState& state);
  // The card the player to move chooses, with a fresh memo (for labelling data).
  Card bestCard(const SearchState& state);
  // The soloist's further card points from state, reusing the memo (one
  // solver can serve a whole round).
  int soloPointsFromHere(const SearchState& state);

 private:
  static int _floor(const SearchState& state, bool soloist);
  bool _pointsTieBreak;

  // The positions met so far and their answers, in one flat table with linear
  // probing: a whole round's solve meets millions of them, and node-based
  // maps spend most of the time allocating. No key of a position still in
  // play is all zero, so that key marks a free slot.
  class Memo {
   public:
    const int* find(const SearchState::Key& key) const;
    void insert(const SearchState::Key& key, int value);
    void clear();

   private:
    struct Slot {
      SearchState::Key key;
      int value = 0;
    };
    void _grow();
    std::vector<Slot> _slots;
    std::size_t _used = 0;
  };
  Memo _memo;
};

}  // namespace tolvan
