#include "neural/solver.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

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

void ExactSolver::_clearMemos() {
  _memo.clear();
  _forcedMemo.clear();
  _takesAllMemo.clear();
}

int ExactSolver::finalSoloistPoints(const SearchState& state) {
  _clearMemos();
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

namespace {

// For each side, the sets of totals worth a value or more to it, smallest
// first, each with its lowest and highest total.
struct WorseSet {
  ExactSolver::Totals totals;
  int lo = 0;
  int hi = 0;
};

std::array<std::vector<WorseSet>, 2> worseSets() {
  std::array<std::vector<WorseSet>, 2> sets;
  for (const bool soloistSide : {false, true}) {
    std::vector<int> values;
    for (int t = 0; t < kTotals; ++t) values.push_back(valueAt(t, soloistSide));
    std::sort(values.rbegin(), values.rend());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (int k : values) {
      WorseSet set;
      for (int t = 0; t < kTotals; ++t) set.totals[static_cast<std::size_t>(t)] = valueAt(t, soloistSide) >= k;
      if (set.totals.all()) continue;
      set.lo = 0;
      set.hi = kTotals - 1;
      while (!set.totals[static_cast<std::size_t>(set.lo)]) ++set.lo;
      while (!set.totals[static_cast<std::size_t>(set.hi)]) --set.hi;
      sets[soloistSide ? 1 : 0].push_back(set);
    }
  }
  return sets;
}

const std::array<std::vector<WorseSet>, 2> kWorseSets = worseSets();

}  // namespace

// What the answer's total can be is bounded by what each side can force. For
// a side and a value k, let U be the totals worth k or more to that side (as
// bad or worse). If the answer from a position lies in U, the other side can
// force U: where the side moves, it takes its least value, so every card
// leads into U; where the other side moves, the card chosen does. So when the
// other side cannot force U (nor the interval from U to the end of the range
// that is bad for the side, which holds U), the answer is not in U. The
// highest total left is reached only if some way of playing reaches it.
// Each total is ruled out by the first set that does it; the first total no
// set rules out ends the question.
bool ExactSolver::mayEndAmong(const SearchState& state, Totals totals, std::size_t budget) {
  const int here = state.soloistPoints();
  const int open = _openPoints(state);
  _budget = budget;
  // What the soloist can force only shrinks as the total asked for grows.
  int forcedUpTo = here;         // the soloist forces every total up to this
  int notForcedFrom = kTotals;   // and none from this
  const auto forces = [&](int total) -> std::optional<bool> {
    if (total <= forcedUpTo) return true;
    if (total >= notForcedFrom) return false;
    const std::optional<bool> answer = _forces(state, total - here, open);
    if (answer) (*answer ? forcedUpTo : notForcedFrom) = total;
    return answer;
  };
  for (int t = std::max(here, 0); t <= std::min(here + open, kTotals - 1); ++t) {
    if (!totals[static_cast<std::size_t>(t)]) continue;
    bool out = false;
    for (std::size_t side = 0; side < 2 && !out; ++side) {
      for (const WorseSet& set : kWorseSets[side]) {
        if (!set.totals[static_cast<std::size_t>(t)]) continue;
        // Bad for the soloist: the defenders must force at most hi, that is
        // the soloist must not force hi + 1. Bad for the defenders: the
        // soloist must force lo.
        const std::optional<bool> forced = forces(side == 1 ? set.hi + 1 : set.lo);
        if (!forced) return true;
        out = side == 1 ? *forced : !*forced;
        if (out) break;
      }
    }
    if (!out && t == here + open) {
      const std::optional<bool> takesAll = _takesAll(state);
      if (!takesAll) return true;
      out = !*takesAll;
    }
    if (!out) return true;
  }
  return false;
}

std::optional<bool> ExactSolver::_forces(const SearchState& state, int need, int open) {
  if (need <= 0) return true;
  if (need > open) return false;
  const bool remembered = state.trick.plays.empty();
  SearchState::Key key;
  if (remembered) {
    key = state.keyWith(need);
    if (const std::optional<int> known = _forcedMemo.find(key)) return *known != 0;
  }
  if (_budget == 0) return std::nullopt;
  --_budget;
  ++_positions;
  const int p = state.toPlay();
  const bool soloist = p == state.soloist;
  const bool lastOfTrick = state.trick.plays.size() == 2;
  // The soloist needs one card that forces, the defenders one that does not.
  bool result = !soloist;
  for (Card c : state.legalFor(p)) {
    const int openAfter = lastOfTrick ? open - state.trick.points() - c.points() : open;
    SearchState copy = state;
    copy.play(p, c);
    const std::optional<bool> forced = _forces(copy, need - (copy.soloistPoints() - state.soloistPoints()), openAfter);
    if (!forced) return std::nullopt;
    if (*forced == soloist) {
      result = soloist;
      break;
    }
  }
  if (remembered) _forcedMemo.insert(key, result ? 1 : 0);
  return result;
}

std::optional<bool> ExactSolver::_takesAll(const SearchState& state) {
  if (state.isOver()) return true;
  const bool remembered = state.trick.plays.empty();
  SearchState::Key key;
  if (remembered) {
    key = state.key();
    if (const std::optional<int> known = _takesAllMemo.find(key)) return *known != 0;
  }
  if (_budget == 0) return std::nullopt;
  --_budget;
  ++_positions;
  const int p = state.toPlay();
  const bool lastOfTrick = state.trick.plays.size() == 2;
  bool result = false;
  for (Card c : state.legalFor(p)) {
    SearchState copy = state;
    copy.play(p, c);
    // Points that went to a defender are lost for good.
    if (lastOfTrick && copy.soloistPoints() - state.soloistPoints() != state.trick.points() + c.points()) continue;
    const std::optional<bool> all = _takesAll(copy);
    if (!all) return std::nullopt;
    if (*all) {
      result = true;
      break;
    }
  }
  if (remembered) _takesAllMemo.insert(key, result ? 1 : 0);
  return result;
}

Card ExactSolver::bestCard(const SearchState& state) {
  _clearMemos();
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
