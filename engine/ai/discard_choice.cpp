// The classic opponent's put-back after taking the widow: a fixed case
// analysis of the seven dealt cards. Positions of the sorted hand are marked
// for going back; the first three marked ones change places with the widow,
// whose numbers then are the cards put back. With nothing to change, the seat
// keeps its dealt hand and the widow cards themselves go back.
#include <algorithm>
#include <cassert>

#include "ai/binary_strategies.h"

namespace tolvan::strategies {
namespace {

// The cards the case analysis names, by number.
constexpr int kAceOfDiamonds = 4, kAceOfHearts = 8, kAceOfSpades = 12;
constexpr int kKingOfClubs = 13, kTenOfClubs = 14, kAceOfClubs = 15;
constexpr NumberSet kQueens = range(20, 23);

// The positions below mean something only once hand is sorted: diamonds, hearts, spades and trumps
// then lie in that order, and the suit counts tell which positions each suit fills.
struct Choice {
  std::array<int, 7> hand{};  // the dealt cards' numbers, sorted
  std::array<int, 3> widow{};
  std::array<bool, 7> mark{};
  int plainCount = 0, aceCount = 0, dia = 0, hea = 0, spa = 0;

  bool holds(int n) const { return std::find(hand.begin(), hand.end(), n) != hand.end(); }
  int pointsAt(int i) const { return cardPoints(hand[static_cast<std::size_t>(i)]); }
  void clear(int i) { mark[static_cast<std::size_t>(i)] = false; }
  void markNonAces() {
    for (std::size_t i = 0; i < 7; ++i) mark[i] = !contains(kAces, hand[i]);
  }

  std::array<int, 3> keep() const {
    std::array<int, 3> out = widow;
    std::sort(out.begin(), out.end());
    return out;
  }
  // Swaps in position order and stops after three, so marks beyond the third have no effect. With
  // fewer than three marks, the widow cards not swapped go back too. It leaves hand unsorted, so
  // it must be the last step.
  std::array<int, 3> exchange() {
    std::size_t next = 0;
    for (std::size_t i = 0; i < 7 && next < 3; ++i) {
      if (mark[i]) std::swap(hand[i], widow[next++]);
    }
    return keep();
  }
};

std::array<int, 3> twoPlain(Choice& c) {
  if (c.aceCount >= 2) return c.keep();
  const bool king = c.holds(kKingOfClubs), ten = c.holds(kTenOfClubs), ace = c.holds(kAceOfClubs);
  // Position 2 is the lowest trump. It goes back with the two plain cards unless it is the king of
  // clubs with another club beside it; then that club goes, the ace before the ten. For 1, 6, 13,
  // 14, 15, 20, 21 the marks end on positions 0, 1 and 4, so 1, 6 and 15 go back.
  c.mark[2] = !king || (!ace && !ten);
  if (ace && ten) c.clear(static_cast<int>(std::find(c.hand.begin(), c.hand.end(), kTenOfClubs) - c.hand.begin()));
  return c.exchange();
}

// All four plain positions start marked, so clearing one sends the other three back; with none
// cleared, positions 0 to 2 go and position 3 stays.
std::array<int, 3> fourPlain(Choice& c) {
  if (c.dia == 4 || c.hea == 4 || c.spa == 4) {
    c.clear(0);
    return c.exchange();
  }
  if (c.dia == 3) {
    if (!c.holds(kAceOfHearts) && !c.holds(kAceOfSpades) && !(c.pointsAt(0) > c.pointsAt(3))) c.clear(0);
    return c.exchange();
  }
  if (c.hea == 3) {
    if (c.holds(kAceOfDiamonds) || c.holds(kAceOfSpades)) return c.exchange();
    // A lone diamond takes position 0 and moves the hearts to 1..3; otherwise the hearts fill 0..2
    // and the odd spade is at 3.
    if (c.dia == 1) {
      if (!(c.pointsAt(1) > c.pointsAt(0))) c.clear(1);
    } else if (!(c.pointsAt(0) > c.pointsAt(3))) {
      c.clear(0);
    }
    return c.exchange();
  }
  if (c.spa == 3) {
    if (!c.holds(kAceOfDiamonds) && !c.holds(kAceOfHearts) && !(c.pointsAt(1) > c.pointsAt(0))) c.clear(1);
    return c.exchange();
  }
  const int pairs = (c.dia == 2) + (c.hea == 2) + (c.spa == 2);
  if (pairs == 2) {
    // The lower pair goes back whole either way; the totals only decide which card of the upper
    // pair goes with it.
    const int s = c.pointsAt(0) + c.pointsAt(1), t = c.pointsAt(2) + c.pointsAt(3);
    if (s == t && s != 11 && s != 15 && s != 21) c.clear(2);
    return c.exchange();
  }
  switch (c.aceCount) {
    case 0: {
      // Each total leaves out one position: 0, 1 or 3. The one missing from the strictly largest
      // total stays, and a tie for largest keeps position 0.
      const int w = c.pointsAt(1) + c.pointsAt(2) + c.pointsAt(3);
      const int a = c.pointsAt(0) + c.pointsAt(2) + c.pointsAt(3);
      const int b = c.pointsAt(0) + c.pointsAt(1) + c.pointsAt(2);
      if (b > a && b > w) {
        c.clear(3);
      } else if (a > b && a > w) {
        c.clear(1);
      } else {
        c.clear(0);
      }
      return c.exchange();
    }
    case 1:
      // This marks trumps too, but the three plain non-aces come first and use up the swaps.
      c.markNonAces();
      return c.exchange();
    case 2: {
      const bool diaPair = c.dia == 2 && c.holds(kAceOfDiamonds), heaPair = c.hea == 2 && c.holds(kAceOfHearts),
                 spaPair = c.spa == 2 && c.holds(kAceOfSpades);
      // A pair with an ace goes back together with position 4, the lowest trump: 1, 4, 8, 9, 16,
      // 20, 21 gives back 1, 4 and 16.
      c.mark[4] = c.mark[5] = c.mark[6] = true;
      c.mark[0] = diaPair;
      c.mark[1] = heaPair || diaPair;
      c.mark[2] = spaPair || heaPair;
      c.mark[3] = spaPair;
      return c.exchange();
    }
    default:
      return c.keep();
  }
}

// Five plain cards and no ace: the three of positions 1..5 with the most
// points, preferring the earliest combination that beats the first.
void markBestThree(Choice& c) {
  static constexpr std::array<std::array<int, 3>, 10> kCombinations = {{
      {1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 3, 4}, {1, 3, 5}, {1, 4, 5}, {2, 3, 4}, {2, 3, 5}, {2, 4, 5}, {3, 4, 5},
  }};
  const auto sum = [&](const std::array<int, 3>& k) {
    return c.pointsAt(k[0] - 1) + c.pointsAt(k[1] - 1) + c.pointsAt(k[2] - 1);
  };
  // Index 4, positions 1, 3 and 5, stands when no combination beats the first. The loop stops at
  // the first better total, so the order of the table matters.
  std::size_t chosen = 4;
  for (std::size_t k = 1; k < kCombinations.size(); ++k) {
    if (sum(kCombinations[k]) > sum(kCombinations[0])) {
      chosen = k;
      break;
    }
  }
  for (int l = 0; l < 5; ++l) {
    const auto& k = kCombinations[chosen];
    c.mark[static_cast<std::size_t>(l)] = std::find(k.begin(), k.end(), l + 1) != k.end();
  }
}

std::array<int, 3> fivePlain(Choice& c) {
  const bool queen = std::any_of(c.hand.begin(), c.hand.end(), [](int n) { return contains(kQueens, n); });
  if (!queen && c.aceCount < 3) return c.keep();
  if (c.dia == 4) {
    // From 1, 2, 3, 4, 8 the cards 2, 3, 4 go back and the ace of hearts stays; with 6 in place of
    // 8, position 1 is cleared as well and 3, 4, 6 go.
    c.clear(0);
    if (c.hand[4] != kAceOfHearts && c.hand[4] != kAceOfSpades) c.clear(1);
    return c.exchange();
  }
  if (c.hea == 4) {
    c.clear(0);
    if (c.hand[4] != kAceOfSpades && c.hand[0] != kAceOfDiamonds) c.clear(1);
    return c.exchange();
  }
  if (c.spa == 4) {
    c.clear(0);
    c.clear(1);
    return c.exchange();
  }
  if (c.dia == 2 && c.hea == 2 && c.hand[4] == kAceOfSpades) {
    c.clear(0);
    c.clear(2);
    return c.exchange();
  }
  if (c.aceCount == 0) {
    markBestThree(c);
    return c.exchange();
  }
  if (c.aceCount == 1 && c.dia == 2 && c.spa == 2 && c.hand[2] == kAceOfHearts) {
    c.clear(0);
    c.clear(2);
    return c.exchange();
  }
  return c.keep();
}

}  // namespace

std::array<int, 3> discardChoice(Numbers dealt, Numbers widow) {
  // The copies below rely on these sizes, because the arrays in Choice have fixed room.
  assert(dealt.size() == 7 && widow.size() == 3);
  Choice c;
  std::copy(dealt.begin(), dealt.end(), c.hand.begin());
  std::sort(c.hand.begin(), c.hand.end());
  std::copy(widow.begin(), widow.end(), c.widow.begin());
  for (std::size_t i = 0; i < 7; ++i) {
    const int n = c.hand[i];
    c.mark[i] = n <= 15;
    c.plainCount += isPlain(n);
    c.aceCount += contains(kAces, n);
    c.dia += n >= 1 && n <= 4;
    c.hea += n >= 5 && n <= 8;
    c.spa += n >= 9 && n <= 12;
  }
  switch (c.plainCount) {
    case 2:
      return twoPlain(c);
    case 3:
      // The plain cards are positions 0 to 2 here, so the initial marks send back just those
      // three.
      return c.aceCount >= 3 ? c.keep() : c.exchange();
    case 4:
      return fourPlain(c);
    case 5:
      return fivePlain(c);
    case 6:
      if (c.aceCount == 3 && c.dia == 2 && c.hea == 2 && c.spa == 2) {
        c.markNonAces();
        return c.exchange();
      }
      return c.keep();
    default:
      return c.keep();
  }
}

}  // namespace tolvan::strategies
