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

struct Choice {
  std::array<int, 7> h{};
  std::array<int, 3> w{};
  std::array<bool, 7> mark{};
  int plainCount = 0, aceCount = 0, dia = 0, hea = 0, spa = 0;

  bool holds(int n) const { return std::find(h.begin(), h.end(), n) != h.end(); }
  int p(int i) const { return cardPoints(h[static_cast<std::size_t>(i)]); }
  void clear(int i) { mark[static_cast<std::size_t>(i)] = false; }
  void markNonAces() {
    for (std::size_t i = 0; i < 7; ++i) mark[i] = !contains(kAces, h[i]);
  }

  std::array<int, 3> keep() const {
    std::array<int, 3> out = w;
    std::sort(out.begin(), out.end());
    return out;
  }
  std::array<int, 3> exchange() {
    std::size_t next = 0;
    for (std::size_t i = 0; i < 7 && next < 3; ++i) {
      if (mark[i]) std::swap(h[i], w[next++]);
    }
    return keep();
  }
};

std::array<int, 3> twoPlain(Choice& c) {
  if (c.aceCount >= 2) return c.keep();
  const bool king = c.holds(13), ten = c.holds(14), ace = c.holds(15);
  c.mark[2] = !king || (!ace && !ten);
  if (ace && ten) c.clear(static_cast<int>(std::find(c.h.begin(), c.h.end(), 14) - c.h.begin()));
  return c.exchange();
}

std::array<int, 3> fourPlain(Choice& c) {
  if (c.dia == 4 || c.hea == 4 || c.spa == 4) {
    c.clear(0);
    return c.exchange();
  }
  if (c.dia == 3) {
    if (!c.holds(8) && !c.holds(12) && !(c.p(0) > c.p(3))) c.clear(0);
    return c.exchange();
  }
  if (c.hea == 3) {
    if (c.holds(4) || c.holds(12)) return c.exchange();
    if (c.dia == 1) {
      if (!(c.p(1) > c.p(0))) c.clear(1);
    } else if (!(c.p(0) > c.p(3))) {
      c.clear(0);
    }
    return c.exchange();
  }
  if (c.spa == 3) {
    if (!c.holds(4) && !c.holds(8) && !(c.p(1) > c.p(0))) c.clear(1);
    return c.exchange();
  }
  const int pairs = (c.dia == 2) + (c.hea == 2) + (c.spa == 2);
  if (pairs == 2) {
    const int s = c.p(0) + c.p(1), t = c.p(2) + c.p(3);
    if (s == t && s != 11 && s != 15 && s != 21) c.clear(2);
    return c.exchange();
  }
  switch (c.aceCount) {
    case 0: {
      const int w = c.p(1) + c.p(2) + c.p(3), a = c.p(0) + c.p(2) + c.p(3), b = c.p(0) + c.p(1) + c.p(2);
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
      c.markNonAces();
      return c.exchange();
    case 2: {
      const bool diaPair = c.dia == 2 && c.holds(4), heaPair = c.hea == 2 && c.holds(8),
                 spaPair = c.spa == 2 && c.holds(12);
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
  const auto sum = [&](const std::array<int, 3>& k) { return c.p(k[0] - 1) + c.p(k[1] - 1) + c.p(k[2] - 1); };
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
  const bool queen = std::any_of(c.h.begin(), c.h.end(), [](int n) { return n >= 20 && n <= 23; });
  if (!queen && c.aceCount < 3) return c.keep();
  if (c.dia == 4) {
    c.clear(0);
    if (c.h[4] != 8 && c.h[4] != 12) c.clear(1);
    return c.exchange();
  }
  if (c.hea == 4) {
    c.clear(0);
    if (c.h[4] != 12 && c.h[0] != 4) c.clear(1);
    return c.exchange();
  }
  if (c.spa == 4) {
    c.clear(0);
    c.clear(1);
    return c.exchange();
  }
  if (c.dia == 2 && c.hea == 2 && c.h[4] == 12) {
    c.clear(0);
    c.clear(2);
    return c.exchange();
  }
  if (c.aceCount == 0) {
    markBestThree(c);
    return c.exchange();
  }
  if (c.aceCount == 1 && c.dia == 2 && c.spa == 2 && c.h[2] == 8) {
    c.clear(0);
    c.clear(2);
    return c.exchange();
  }
  return c.keep();
}

}  // namespace

std::array<int, 3> discardChoice(Numbers dealt, Numbers widow) {
  assert(dealt.size() == 7 && widow.size() == 3);
  Choice c;
  std::copy(dealt.begin(), dealt.end(), c.h.begin());
  std::sort(c.h.begin(), c.h.end());
  std::copy(widow.begin(), widow.end(), c.w.begin());
  for (std::size_t i = 0; i < 7; ++i) {
    const int n = c.h[i];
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
