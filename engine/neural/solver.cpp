#include "neural/solver.h"

#include <algorithm>
#include <array>
#include <limits>

#include "neural/outcome.h"

namespace tolvan {

namespace {

constexpr int kTotals = 121;
using FloorTable = std::array<std::array<std::int8_t, kTotals>, kTotals>;

// For each side, the least outcome value over the soloist totals a..b, for
// every pair of totals a round can have.
std::array<FloorTable, 2> floorTables() {
  std::array<FloorTable, 2> t{};
  for (std::size_t side = 0; side < 2; ++side) {
    for (int a = 0; a < kTotals; ++a) {
      int least = outcomeValue(a, side == 1);
      for (int b = a; b < kTotals; ++b) {
        least = std::min(least, outcomeValue(b, side == 1));
        t[side][static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = static_cast<std::int8_t>(least);
      }
    }
  }
  return t;
}

const std::array<FloorTable, 2> kFloorTables = floorTables();

// The least outcome value over the soloist totals lo..hi.
inline int floorValue(int lo, int hi, bool soloist) {
  if (lo < 0 || hi >= kTotals || lo > hi) [[unlikely]] {
    int least = outcomeValue(lo, soloist);
    for (int p = lo + 1; p <= hi; ++p) least = std::min(least, outcomeValue(p, soloist));
    return least;
  }
  return kFloorTables[soloist ? 1 : 0][static_cast<std::size_t>(lo)][static_cast<std::size_t>(hi)];
}

// The outcome value of a final total, from the same table.
inline int valueAt(int total, bool soloist) { return floorValue(total, total, soloist); }

// The slot a key starts its probe at. The shared key hash keeps its low bits
// close to the hands' low bits, so they are mixed before the table masks them.
std::size_t slotOf(const SearchState::Key& key, std::size_t mask) {
  std::uint64_t h = SearchKeyHash{}(key);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h) & mask;
}

}  // namespace

// The card points not yet taken: those in the hands and in the trick.
int ExactSolver::_openPoints(const SearchState& state) {
  int open = state.trick.points();
  for (const CardList& hand : state.hands) open += cardPoints(hand);
  return open;
}

std::optional<int> ExactSolver::Memo::find(const SearchState::Key& key) const {
  if (_slots.empty()) return std::nullopt;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
    const Slot& slot = _slots[i];
    if (slot.a == key.a && (slot.b & kKeyBits) == key.b) return static_cast<int>(slot.b >> kValueShift);
    if (slot.a == 0 && slot.b == 0) return std::nullopt;
  }
}

void ExactSolver::Memo::insert(const SearchState::Key& key, int value) {
  // A position outside a round's point range is solved again when met, never misread.
  if ((key.b & ~kKeyBits) != 0 || value < 0 || value > 0xff) return;
  if ((_used + 1) * 2 > _slots.size()) _grow();
  _place({key.a, key.b | (static_cast<std::uint64_t>(value) << kValueShift)});
}

void ExactSolver::Memo::_place(const Slot& entry) {
  const std::size_t mask = _slots.size() - 1;
  const SearchState::Key key{entry.a, entry.b & kKeyBits};
  for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
    Slot& slot = _slots[i];
    if (slot.a == key.a && (slot.b & kKeyBits) == key.b) return;
    if (slot.a == 0 && slot.b == 0) {
      slot = entry;
      ++_used;
      return;
    }
  }
}

void ExactSolver::Memo::_grow() {
  std::vector<Slot> old = std::move(_slots);
  _slots.assign(old.empty() ? std::size_t{256} : old.size() * 2, Slot{});
  _used = 0;
  for (const Slot& slot : old) {
    if (slot.a != 0 || slot.b != 0) _place(slot);
  }
}

void ExactSolver::Memo::clear() {
  std::fill(_slots.begin(), _slots.end(), Slot{});
  _used = 0;
}

int ExactSolver::finalSoloistPoints(const SearchState& state) {
  _memo.clear();
  return state.soloistPoints() + soloPointsFromHere(state);
}

int ExactSolver::soloPointsFromHere(const SearchState& state) { return _solve(state, _openPoints(state)); }

// Ties keep the first card in legal order; both defenders use the defender values.
int ExactSolver::_solve(const SearchState& state, int open) {
  // Step 1. The round's end, or a position met before. Only positions between
  // tricks are remembered: one inside a trick is reached only through the
  // trick's start, so once that is remembered it is never met again.
  if (state.isOver()) return 0;
  const int p = state.toPlay();
  const CardList legal = state.legalFor(p);
  if (legal.empty()) return 0;
  const bool remembered = state.trick.plays.empty();
  SearchState::Key key;
  if (remembered) {
    key = state.key();
    if (const std::optional<int> known = _memo.find(key)) return *known;
  }
  ++_positions;
  // Step 2. Try every legal card; the player to move keeps the best outcome for itself.
  const int here = state.soloistPoints();
  const bool soloist = p == state.soloist;
  // The lowest value the player to move can still reach: the least value over
  // every soloist total from its points now to those and all the points still
  // in play. Values step only at the scoring's bands, so late in a round this
  // often settles a value before any card is tried.
  const int floor = floorValue(here, here + open, soloist);
  const bool lastOfTrick = state.trick.plays.size() == 2;
  int best = std::numeric_limits<int>::max();
  int result = 0;
  for (Card c : legal) {
    // A finished trick's points leave play.
    const int openAfter = lastOfTrick ? open - state.trick.points() - c.points() : open;
    SearchState copy = state;
    copy.play(p, c);
    const int gained = copy.soloistPoints() - here;
    // A card no line of which is worth less than the best so far (with the
    // tie-break: no more) cannot be chosen, so its lines need not be solved.
    if (best != std::numeric_limits<int>::max()) {
      const int least = floorValue(here + gained, here + gained + openAfter, soloist);
      if (least > best || (least == best && !_pointsTieBreak)) continue;
    }
    const int gain = gained + _solve(copy, openAfter);
    const int v = valueAt(here + gain, soloist);
    // The points of the mover's side grow with the soloist's gain or against it.
    const bool morePoints = _pointsTieBreak && v == best && (soloist ? gain > result : gain < result);
    if (v < best || morePoints) {
      best = v;
      result = gain;
      // No later card can be strictly better, so the first-in-order choice is
      // settled, unless a later one may still bring more points.
      if (v <= floor && !_pointsTieBreak) break;
    }
  }
  // Step 3. Remember the answer for this position.
  if (remembered) _memo.insert(key, result);
  return result;
}

Card ExactSolver::bestCard(const SearchState& state) {
  _memo.clear();
  const int p = state.toPlay();
  const CardList legal = state.legalFor(p);
  Card bestCard = legal[0];
  int best = std::numeric_limits<int>::max();
  int bestTotal = 0;
  const bool soloist = p == state.soloist;
  for (Card c : legal) {
    SearchState copy = state;
    copy.play(p, c);
    const int total = copy.soloistPoints() + soloPointsFromHere(copy);
    const int v = outcomeValue(total, soloist);
    const bool morePoints = _pointsTieBreak && v == best && (soloist ? total > bestTotal : total < bestTotal);
    if (v < best || morePoints) {
      best = v;
      bestTotal = total;
      bestCard = c;
    }
  }
  return bestCard;
}

}  // namespace tolvan
