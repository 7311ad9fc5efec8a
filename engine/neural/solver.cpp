#include "neural/solver.h"

#include <algorithm>
#include <limits>

#include "neural/outcome.h"

namespace tolvan {

// The lowest value the player to move can still reach: a sweep's only while
// one for its side is possible, else 0 (every point total has a side at 0 or less).
int ExactSolver::_floor(const SearchState& state, bool soloist) {
  const int solo = state.soloistPoints();
  int others = 0;
  for (int s = 0; s < 3; ++s) {
    if (s != state.soloist) others += state.points[static_cast<std::size_t>(s)];
  }
  return (soloist ? others == 0 : solo == 0) ? kSweepValue : 0;
}

namespace {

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

const int* ExactSolver::Memo::find(const SearchState::Key& key) const {
  if (_slots.empty()) return nullptr;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
    const Slot& slot = _slots[i];
    if (slot.key == key) return &slot.value;
    if (slot.key == SearchState::Key{}) return nullptr;
  }
}

void ExactSolver::Memo::insert(const SearchState::Key& key, int value) {
  if ((_used + 1) * 2 > _slots.size()) _grow();
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
    Slot& slot = _slots[i];
    if (slot.key == key) return;
    if (slot.key == SearchState::Key{}) {
      slot = {key, value};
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
    if (!(slot.key == SearchState::Key{})) insert(slot.key, slot.value);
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

// Ties keep the first card in legal order; both defenders use the defender values.
int ExactSolver::soloPointsFromHere(const SearchState& state) {
  // Step 1. The round's end, or a position met before.
  if (state.isOver()) return 0;
  const int p = state.toPlay();
  const CardList legal = state.legalFor(p);
  if (legal.empty()) return 0;
  const SearchState::Key key = state.key();
  if (const int* known = _memo.find(key)) return *known;
  // Step 2. Try every legal card; the player to move keeps the best outcome for itself.
  const int here = state.soloistPoints();
  const bool soloist = p == state.soloist;
  const int floor = _floor(state, soloist);
  int best = std::numeric_limits<int>::max();
  int result = 0;
  for (Card c : legal) {
    SearchState copy = state;
    copy.play(p, c);
    const int gain = (copy.soloistPoints() - here) + soloPointsFromHere(copy);
    const int v = outcomeValue(here + gain, soloist);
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
  _memo.insert(key, result);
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
