// The classic opponent's decision rules, written on card numbers 1..24: the
// plain cards 1..12 (diamonds, hearts, spades; six, king, ten, ace in each
// band) and the trumps 13..24. Each strategy is pure: it gets the seat's legal
// numbers in ascending order and the facts of the trick, and names one number
// or none; BinaryAi checks the answer and chooses a card itself where the
// strategy names nothing legal.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace tolvan::strategies {

using Numbers = std::span<const int>;
using Answer = std::optional<int>;

// A set of card numbers, bit n standing for number n.
using NumberSet = std::uint32_t;

constexpr NumberSet range(int lo, int hi) {
  NumberSet set = 0;
  for (int n = lo; n <= hi; ++n) set |= NumberSet{1} << n;
  return set;
}
constexpr NumberSet setOf(std::initializer_list<int> numbers) {
  NumberSet set = 0;
  for (int n : numbers) set |= NumberSet{1} << n;
  return set;
}
constexpr bool contains(NumberSet set, int n) { return n >= 0 && n < 32 && ((set >> n) & 1u) != 0; }

inline constexpr NumberSet kSixes = setOf({1, 5, 9});
inline constexpr NumberSet kKings = setOf({2, 6, 10});
inline constexpr NumberSet kTens = setOf({3, 7, 11});
inline constexpr NumberSet kAces = setOf({4, 8, 12});
inline constexpr NumberSet kPlain = range(1, 12);
inline constexpr NumberSet kClubTrio = range(13, 15);
inline constexpr NumberSet kJacks = range(16, 19);
inline constexpr NumberSet kJacksAndQueens = range(16, 22);
inline constexpr NumberSet kLowQueens = range(20, 22);
inline constexpr NumberSet kQueensAndSix = range(20, 24);
inline constexpr NumberSet kTrumps = range(13, 24);

constexpr bool isPlain(int n) { return n >= 1 && n <= 12; }
constexpr bool isTrumpNumber(int n) { return n >= 13 && n <= 24; }
// The four numbers of a plain number's suit, every trump for a trump, nothing for 0.
constexpr NumberSet groupNumbers(int n) {
  if (isPlain(n)) return range((n - 1) / 4 * 4 + 1, (n - 1) / 4 * 4 + 4);
  return isTrumpNumber(n) ? kTrumps : 0;
}

// What the strategies know of the trick, built afresh for every play.
struct TrickFacts {
  int led = 0;     // the trick's first card; 0 when this seat leads
  int second = 0;  // the trick's second card; 0 when fewer than two are down
  bool soloistWinning = false;
  // Only for a defender, and only when the other hands are known: the other
  // defender, or the soloist, holds a card numbered above led.
  bool partnerHolds = false;
  bool soloistHolds = false;
  friend bool operator==(const TrickFacts&, const TrickFacts&) = default;
};

Answer firstIn(Numbers list, NumberSet set);
Answer lastIn(Numbers list, NumberSet set);
// firstIn of each set in turn; the first that finds a number answers.
Answer firstInEach(Numbers list, std::initializer_list<NumberSet> sets);
// The first number of list above bound that lies in set.
Answer firstAbove(Numbers list, int bound, NumberSet set = range(1, 24));

// Card points by number; 0 for anything that is not a card number.
int cardPoints(int n);
// The winner of a two-card trick: a led, b followed.
int winnerCard(int a, int b);
// Whether x beats the winning number w in a trick led with led.
bool beatsCard(int x, int w, int led);

Answer s1158(Numbers list, const TrickFacts& facts);
Answer s159d(Numbers list, const TrickFacts& facts);
Answer s19fc(Numbers list, const TrickFacts& facts);
Answer s1cea(Numbers list, const TrickFacts& facts);
Answer s211b(Numbers list, const TrickFacts& facts);
Answer s268e(Numbers list, const TrickFacts& facts);
Answer s2c69(Numbers list, const TrickFacts& facts);
Answer s3350(Numbers list, const TrickFacts& facts);
Answer s48f4(Numbers list, const TrickFacts& facts);
Answer s4fdb(Numbers list, const TrickFacts& facts, int selector);
Answer s52cc(Numbers list, const TrickFacts& facts);
Answer s2248(Numbers list, int led, int second);
Answer s3b43(Numbers list, int led, int second);
Answer s3f61(Numbers list, int led, int second);
Answer s4467(Numbers list, int led, int winning);

// The three numbers to put back after taking the widow, ascending, for seven
// dealt numbers (any order) and the three widow numbers (in widow order).
std::array<int, 3> discardChoice(Numbers dealt, Numbers widow);

}  // namespace tolvan::strategies
