// The exact solver for the last cards of a sampled deal: with every hand
// known, each player plays the card that minimizes its own outcome value, and
// the positions met on the way are memoized.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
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
  // A set of the soloist's final card-point totals, 0..120.
  using Totals = std::bitset<121>;
  // False only when soloPointsFromHere cannot bring the soloist to any of
  // totals from state; true when it may, or when finding out would cost more
  // than `budget` positions. It asks only what each side can force, which
  // often takes far fewer positions than solving (see solver.cpp). Its memos
  // are kept as soloPointsFromHere keeps its own.
  bool mayEndAmong(const SearchState& state, Totals totals, std::size_t budget);

  // The positions solved so far (not answered from the memo), for benchmarks.
  std::size_t positionsSolved() const { return _positions; }

 private:
  static int _openPoints(const SearchState& state);
  void _clearMemos();
  // As soloPointsFromHere, with the card points still in play.
  int _solve(const SearchState& state, int open);
  // Whether the soloist can make sure of `need` more card points whatever
  // the defenders play; nullopt once the budget is spent.
  std::optional<bool> _forces(const SearchState& state, int need, int open);
  // Whether some way of playing leaves every point in play to the soloist;
  // nullopt once the budget is spent.
  std::optional<bool> _takesAll(const SearchState& state);
  bool _pointsTieBreak;

  // The positions met so far and their answers, in one flat table with linear
  // probing: a whole round's solve meets millions of them, and node-based
  // maps spend most of the time allocating. No key of a position still in
  // play is all zero, so that key marks a free slot. A key leaves the top
  // byte of its second word unused (the soloist's points end below it), and
  // the answer, a card-point total, is kept there: slots of two words put
  // half as many positions again in each cache line as a key and a value.
  class Memo {
   public:
    std::optional<int> find(const SearchState::Key& key) const;
    void insert(const SearchState::Key& key, int value);
    void clear();

   private:
    static constexpr int kValueShift = 56;
    static constexpr std::uint64_t kKeyBits = (std::uint64_t{1} << kValueShift) - 1;
    struct Slot {
      std::uint64_t a = 0;
      std::uint64_t b = 0;  // the key's second word, the answer in its top byte
    };
    void _place(const Slot& entry);
    void _grow();
    std::vector<Slot> _slots;
    std::size_t _used = 0;
  };
  Memo _memo;
  Memo _forcedMemo;  // _forces by the position's cards and the points needed
  Memo _takesAllMemo;
  std::size_t _positions = 0;
  std::size_t _budget = 0;  // positions left to the question in hand
};

}  // namespace tolvan
