// The card-play rules of the classic opponent. Each rule is a chain of
// searches tried in order; the first that finds a number answers. The order of
// the searches and the sets they look in are the whole of the rule.
#include "ai/binary_strategies.h"

#include <algorithm>

namespace tolvan::strategies {

Answer firstIn(Numbers list, NumberSet set) {
  for (int n : list) {
    if (contains(set, n)) return n;
  }
  return std::nullopt;
}

Answer lastIn(Numbers list, NumberSet set) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (contains(set, *it)) return *it;
  }
  return std::nullopt;
}

Answer firstInEach(Numbers list, std::initializer_list<NumberSet> sets) {
  for (NumberSet set : sets) {
    if (Answer found = firstIn(list, set)) return found;
  }
  return std::nullopt;
}

Answer firstAbove(Numbers list, int bound, NumberSet set) {
  for (int n : list) {
    if (n > bound && contains(set, n)) return n;
  }
  return std::nullopt;
}

namespace {

Answer lowest(Numbers list) { return list.empty() ? std::nullopt : Answer(list.front()); }

}  // namespace

int cardPoints(int n) {
  if (contains(kKings, n) || n == 13) return 4;
  if (contains(kTens, n) || n == 14) return 10;
  if (contains(kAces, n) || n == 15) return 11;
  if (contains(kJacks, n)) return 2;
  if (n >= 20 && n <= 23) return 3;
  return 0;
}

int winnerCard(int a, int b) {
  if (isPlain(a) || isPlain(b)) {
    if (isTrumpNumber(a)) return a;
    if (isTrumpNumber(b)) return b;
    if (groupNumbers(a) != groupNumbers(b)) return a;
  }
  return std::max(a, b);
}

bool beatsCard(int x, int w, int led) {
  if (isTrumpNumber(x)) return isPlain(w) || x > w;
  if (isTrumpNumber(w)) return false;
  return contains(groupNumbers(led), x) && x > w;
}

// Leading: an ace with at most one companion in its suit, else the cheap cards.
Answer s1158(Numbers list, const TrickFacts&) {
  for (int ace : {4, 8, 12}) {
    if (std::find(list.begin(), list.end(), ace) == list.end()) continue;
    const NumberSet companions = groupNumbers(ace) & ~setOf({ace});
    const auto count = std::count_if(list.begin(), list.end(), [&](int n) { return contains(companions, n); });
    if (count <= 1) return ace;
  }
  if (Answer found = firstInEach(list, {kSixes, kJacks})) return found;
  if (Answer found = lastIn(list, kLowQueens)) return found;
  return lowest(list);
}

// A cheap card for the suit led: the lowest plain card by rank after a plain
// lead; after a trump lead a jack or low queen, then the club trio, then the rest.
Answer s159d(Numbers list, const TrickFacts& facts) {
  if (isPlain(facts.led)) return firstInEach(list, {kSixes, kKings, kTens, kAces});
  if (facts.led == 0) return std::nullopt;
  if (Answer found = firstIn(list, range(16, 21))) return found;
  if (Answer found = lastIn(list, kClubTrio)) return found;
  return firstIn(list, range(22, 24));
}

// Soloist second, void in the plain suit led: trump a led card worth points
// with anything but the queen of clubs.
Answer s19fc(Numbers list, const TrickFacts& facts) {
  if (cardPoints(facts.led) != 0) {
    if (Answer found = firstIn(list, range(13, 22) | setOf({24}))) return found;
  } else if (Answer found = firstIn(list, kSixes)) {
    return found;
  }
  return firstInEach(list, {kKings, kJacksAndQueens});
}

// Following a plain suit with two or more of it: its ace if held, else its lowest.
Answer s1cea(Numbers list, const TrickFacts& facts) {
  if (!isPlain(facts.led)) return std::nullopt;
  const NumberSet band = groupNumbers(facts.led);
  const int ace = (facts.led - 1) / 4 * 4 + 4;
  if (std::find(list.begin(), list.end(), ace) != list.end()) return ace;
  return firstIn(list, band);
}

// Soloist second, trumps led: beat the lead with a jack or queen, else s159d's cheap card.
Answer s211b(Numbers list, const TrickFacts& facts) {
  if (Answer found = firstAbove(list, facts.led, kJacksAndQueens)) return found;
  return s159d(list, facts);
}

// Defender second, void in the plain suit led: against the soloist's lead a jack,
// a low queen or the club trio, else a cheap card; after the partner's lead the
// highest of the club trio or the lowest other trump.
Answer s268e(Numbers list, const TrickFacts& facts) {
  if (list.empty()) return std::nullopt;
  if (facts.soloistWinning) {
    if (Answer found = lastIn(list, kJacks)) return found;
    if (Answer found = firstInEach(list, {kLowQueens, kClubTrio})) return found;
    if (contains(kAces, list.front())) return s159d(list, facts);
    return firstInEach(list, {kTens, kKings});
  }
  if (Answer found = lastIn(list, kClubTrio)) return found;
  if (Answer found = firstIn(list, range(16, 24))) return found;
  return lowest(list);
}

// Defender second, trumps led, holding two or more: which trump to spend, by who
// led and whether the partner holds a higher one.
Answer s2c69(Numbers list, const TrickFacts& facts) {
  if (list.empty()) return std::nullopt;
  Answer found;
  if (facts.soloistWinning) {
    if (facts.led == 23 || facts.led == 24) found = lastIn(list, kClubTrio);
    if (!found) found = firstIn(list, kJacksAndQueens);
  } else if (facts.partnerHolds) {
    found = lastIn(list, kClubTrio);
    if (!found) found = firstAbove(list, facts.led, range(13, 22));
  } else {
    found = firstAbove(list, facts.led);
    if (!found) found = firstIn(list, kJacksAndQueens);
    if (!found && facts.led != 24) found = firstIn(list, range(16, 24));
  }
  if (!found) found = firstIn(list, kTrumps);
  return found;
}

namespace {

// Give nothing away: the cheapest plain card first.
Answer phaseB(Numbers list) {
  if (Answer found = firstInEach(list, {kSixes, kKings, kTens, kAces})) return found;
  return lowest(list);
}

// Give points to the side that takes the trick: the highest ace first.
Answer phaseA(Numbers list) {
  if (Answer found = lastIn(list, kAces)) return found;
  if (Answer found = firstInEach(list, {kTens, kKings, kSixes})) return found;
  return phaseB(list);
}

}  // namespace

// Defender second, trumps led, holding none: points to the side likely to take
// the trick, else nothing of value.
Answer s3350(Numbers list, const TrickFacts& facts) {
  if (list.empty()) return std::nullopt;
  if (facts.soloistWinning) return facts.soloistHolds ? phaseB(list) : phaseA(list);
  return facts.partnerHolds ? phaseA(list) : phaseB(list);
}

// Soloist third, void in the plain suit led: trump a trick worth points, else
// throw a six or a king.
Answer s48f4(Numbers list, const TrickFacts& facts) {
  if (list.empty()) return std::nullopt;
  const int a = cardPoints(facts.led) + cardPoints(facts.second);
  if (isPlain(facts.second)) {
    if (Answer found = lastIn(list, kClubTrio)) return found;
    if (a > 0) {
      if (Answer found = firstIn(list, range(13, 20))) return found;
      if (a > 4) {
        if (Answer found = firstIn(list, kTrumps)) return found;
      } else if (Answer found = firstInEach(list, {kSixes, kKings})) {
        return found;
      }
    } else if (Answer found = firstIn(list, kSixes)) {
      return found;
    }
    return firstInEach(list, {kKings, range(13, 22)});
  }
  if (a > 0) {
    if (Answer found = firstAbove(list, facts.second)) return found;
  } else if (Answer found = firstIn(list, kSixes)) {
    return found;
  }
  return firstInEach(list, {kKings, kJacksAndQueens});
}

// Soloist third, trumps led: over more than 5 points beat trump b (selector 1 the
// led card, 2 the second), else spend a jack, then the queens and the six.
Answer s4fdb(Numbers list, const TrickFacts& facts, int selector) {
  const int b = selector == 1 ? facts.led : facts.second;
  if (cardPoints(facts.led) + cardPoints(facts.second) > 5) {
    if (Answer found = firstAbove(list, b)) return found;
    if (Answer found = firstInEach(list, {kJacks, kQueensAndSix, kTrumps})) return found;
  } else if (Answer found = firstIn(list, kJacks)) {
    return found;
  }
  return firstInEach(list, {kQueensAndSix, kTrumps});
}

// Soloist third after two trumps: s4fdb against the higher of them.
Answer s52cc(Numbers list, const TrickFacts& facts) { return s4fdb(list, facts, facts.second < facts.led ? 1 : 2); }

// Defender last, plain suit led, holding two or more of it, the soloist winning:
// the lowest card that beats the trick, else the lowest.
Answer s2248(Numbers list, int led, int second) {
  if (list.empty()) return std::nullopt;
  const int w = winnerCard(led, second);
  for (int x : list) {
    if (beatsCard(x, w, led)) return x;
  }
  return lowest(list);
}

// Defender last, trumps led, holding two or more, the soloist winning: the lowest
// trump above both cards down, else the lowest jack or queen, else the lowest.
Answer s3b43(Numbers list, int led, int second) {
  if (list.empty()) return std::nullopt;
  if (Answer found = firstAbove(list, std::max(led, second))) return found;
  if (Answer found = firstInEach(list, {kJacksAndQueens, setOf({23, 24})})) return found;
  return lowest(list);
}

// Defender last, void in the suit led, the soloist winning: the highest club-trio
// card above both, overtrump a trick worth more than 4, else the cheapest plain card.
Answer s3f61(Numbers list, int led, int second) {
  if (list.empty()) return std::nullopt;
  const int top = std::max(led, second);
  Answer trio;
  for (int n : list) {
    if (contains(kClubTrio, n) && n > top) trio = n;
  }
  if (trio) return trio;
  if (cardPoints(led) + cardPoints(second) > 4) {
    if (Answer found = firstAbove(list, top)) return found;
  }
  if (Answer found = firstInEach(list, {kSixes, kKings, kTens, kAces})) return found;
  return lowest(list);
}

// The partner wins: give it the most points without taking the trick away.
Answer s4467(Numbers list, int led, int winning) {
  if (list.empty()) return std::nullopt;
  Answer best;
  for (int x : list) {
    if (beatsCard(x, winning, led)) continue;
    if (!best || cardPoints(x) > cardPoints(*best)) best = x;
  }
  if (best) return best;
  for (int x : list) {
    if (!best || cardPoints(x) > cardPoints(*best)) best = x;
  }
  return best;
}

}  // namespace tolvan::strategies
