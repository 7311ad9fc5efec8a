/*
 * Checks which cards of a hand may be played to a trick, why a card is refused, and who wins a
 * trick for how many points. Tables of card numbers drive most tests: cardOf turns each number
 * into a card, the cards are added to a trick from seat 0 upwards, and the answer is compared with
 * the row's expectation. A higher number wins among trumps, or within the suit led when nobody
 * trumps. The last test works out that rule a second time and compares it with winner().
 */
#include <gtest/gtest.h>

#include "rules/trick.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;
using testing::numbers;

// Card numbers used below: 2 K♦, 3 10♦, 4 A♦, 5 6♥, 6 K♥, 8 A♥, 12 A♠, 15 A♣,
// 16 J♦, 18 J♠, 20 Q♦, 21 Q♥, 24 6♣.
Trick trickOf(const std::vector<int>& played) {
  // Seat 0 leads, so a card's position in the list is also its seat: in {2, 12, 3} a win by seat 2
  // means the card 3.
  Trick t;
  int seat = 0;
  for (int n : played) t.add(seat++, cardOf(n));
  return t;
}

// The legal list must follow the order of the hand, because vectors compare element by element:
// {2, 20, 15, 3} gives {20, 15}.
struct LegalCase {
  const char* name;
  std::vector<int> hand;
  std::vector<int> trick;
  bool mustBeat;
  bool mustTrump;
  std::vector<int> legal;
};

TEST(LegalFollows, Cases) {
  // A duty that no card can meet falls away instead of leaving the hand without a play. With 5 and
  // 6 on a led 8 neither heart is higher, so both stay legal; with 13 and 12 on {6, 16} the trump
  // 13 is under 16 and the spade 12 cannot win, so both stay again.
  const std::vector<LegalCase> cases = {
      {"empty trick, everything", {2, 6, 24}, {}, true, true, {2, 6, 24}},
      {"clubs led: queen of diamonds and ace of clubs follow", {2, 20, 15, 3}, {13}, false, false, {20, 15}},
      {"void of hearts, no trumps: anything (off/off)", {2, 12, 3}, {6}, false, false, {2, 12, 3}},
      {"void of hearts, no trumps: anything (beat)", {2, 12, 3}, {6}, true, false, {2, 12, 3}},
      {"void of hearts, no trumps: anything (trump)", {2, 12, 3}, {6}, false, true, {2, 12, 3}},
      {"void of hearts, no trumps: anything (both)", {2, 12, 3}, {6}, true, true, {2, 12, 3}},
      {"trumped trick, plain follower cannot beat", {21, 6}, {8, 18}, true, true, {6}},
      {"trumped trick, queen of hearts is no heart", {21, 6}, {8, 18}, false, false, {6}},
      {"hearts led, beat off: both hearts", {8, 5, 16, 24}, {6}, false, true, {8, 5}},
      {"hearts led, beat on: only the ace", {8, 5, 16, 24}, {6}, true, true, {8}},
      {"void, both off: anything", {16, 12}, {6}, false, false, {16, 12}},
      {"void, must trump: the jack", {16, 12}, {6}, false, true, {16}},
      {"void, must beat: the jack beats", {16, 12}, {6}, true, false, {16}},
      {"can follow but not beat: any follower", {5, 6}, {8}, true, true, {5, 6}},
      {"void, must beat, trump too weak: any card", {13, 12}, {6, 16}, true, false, {13, 12}},
  };
  for (const auto& c : cases) {
    CardList hand;
    for (int n : c.hand) hand.push_back(cardOf(n));
    Trick trick;
    int seat = 0;
    for (int n : c.trick) trick.add(seat++, cardOf(n));
    GameRules rules;
    rules.mustBeat = c.mustBeat;
    rules.mustTrumpWhenVoid = c.mustTrump;
    EXPECT_EQ(numbers(legalFollows(hand, trick, rules)), c.legal) << c.name;
  }
}

// The reason an illegal card is refused names the step that left it out.
TEST(PlayRefusal, NamesTheStepThatLeftTheCardOut) {
  struct Case {
    const char* name;
    std::vector<int> hand;
    std::vector<int> trick;
    bool mustBeat;
    bool mustTrump;
    int card;
    // Empty when the card may be played.
    std::optional<PlayRefusal> refusal;
  };
  // Following comes before beating. On a led 6 the hand {8, 5, 16} loses 16 for not being a heart,
  // and only then 5, because 8 can beat the 6 and 5 cannot.
  const std::vector<Case> cases = {
      {"empty trick: anything", {2, 6, 24}, {}, true, true, 2, std::nullopt},
      {"clubs led, a diamond held back", {2, 20, 15}, {13}, false, false, 2, PlayRefusal::followTrumps},
      {"hearts led, a trump held back", {8, 5, 16}, {6}, false, true, 16, PlayRefusal::followSuit},
      {"hearts led, the queen of hearts is no heart", {21, 6}, {8, 18}, false, false, 21, PlayRefusal::followSuit},
      {"void, must trump: a spade refused", {16, 12}, {6}, false, true, 12, PlayRefusal::trump},
      {"void, both off: the spade goes", {16, 12}, {6}, false, false, 12, std::nullopt},
      {"hearts led, must beat: the six refused", {8, 5, 16}, {6}, true, true, 5, PlayRefusal::beat},
      {"void, must beat only: the spade refused", {16, 12}, {6}, true, false, 12, PlayRefusal::beat},
      {"can follow but not beat: any follower", {5, 6}, {8}, true, true, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    CardList hand;
    for (int n : c.hand) hand.push_back(cardOf(n));
    GameRules rules;
    rules.mustBeat = c.mustBeat;
    rules.mustTrumpWhenVoid = c.mustTrump;
    EXPECT_EQ(playRefusal(hand, trickOf(c.trick), rules, cardOf(c.card)), c.refusal) << c.name;
  }
}

TEST(Trick, WinnerAndPoints) {
  // An empty trick has no winner, so winner() must be tested before it is read; the tricks below
  // hold cards and can be read directly.
  EXPECT_FALSE(Trick{}.winner());
  EXPECT_EQ(Trick{}.points(), 0);

  // Ace, ten and king of diamonds count 11 + 10 + 4 = 25.
  const Trick diamonds = trickOf({4, 3, 2});
  EXPECT_EQ(diamonds.points(), 25);
  EXPECT_EQ(diamonds.winner()->card.number(), 4);

  const Trick trumped = trickOf({24, 8, 7});
  EXPECT_EQ(trumped.points(), 21);
  EXPECT_EQ(trumped.winner()->card.number(), 24);

  // A higher card of another plain suit thrown on never wins.
  const Trick offSuit = trickOf({2, 12, 3});
  EXPECT_EQ(offSuit.winner()->seat, 2);
  EXPECT_EQ(offSuit.ledGroup(), Suit::diamonds);

  // The trump group: the queen of diamonds led, the king of clubs follows.
  const Trick trumpLead = trickOf({20, 13, 24});
  EXPECT_EQ(trumpLead.ledGroup(), Suit::clubs);
  EXPECT_EQ(trumpLead.winner()->seat, 2);
}

TEST(Beats, TrumpOverLowerTrumpOrPlainPlainOnlyOverLowerOfLedSuit) {
  struct Case {
    int card, winning;
    Suit led;
    bool beats;
  };
  // A higher number is not enough: 12 is above 6 but is a spade on a heart lead, while trump 13
  // beats the ace of spades. The plain ace 4 cannot beat the trump 16 even with diamonds led.
  const std::vector<Case> cases = {
      {8, 6, Suit::hearts, true},  {12, 6, Suit::hearts, false}, {4, 16, Suit::diamonds, false},
      {13, 12, Suit::spades, true}, {17, 18, Suit::clubs, false}, {19, 18, Suit::clubs, true},
      {5, 6, Suit::hearts, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(beats(cardOf(c.card), cardOf(c.winning), c.led), c.beats) << c.card << " over " << c.winning;
  }
}

// Every three-card trick: the highest trump takes it, or without a trump the
// highest card of the suit led.
TEST(Trick, WinnerOfEveryThreeCardTrick) {
  // The triples are ordered, so the same three cards are tried with each of them led, which
  // matters when no trump is among them.
  for (Card a : kCanonicalCards) {
    for (Card b : kCanonicalCards) {
      for (Card c : kCanonicalCards) {
        if (a == b || b == c || a == c) continue;
        const Trick trick = trickOf({a.number(), b.number(), c.number()});
        std::optional<PlayedCard> expected;
        const bool anyTrump = isTrump(a) || isTrump(b) || isTrump(c);
        for (const PlayedCard& p : trick.plays) {
          // The suit of the first card stands for the suit led only when no trump is in the trick;
          // otherwise the trump branch decides and that suit plays no part.
          const bool candidate = anyTrump ? isTrump(p.card) : p.card.suit == a.suit;
          if (candidate && (!expected || p.card.number() > expected->card.number())) expected = p;
        }
        // ASSERT leaves the test at the first wrong trick, where EXPECT could print thousands of
        // failures.
        ASSERT_EQ(trick.winner(), expected) << a.number() << "," << b.number() << "," << c.number();
      }
    }
  }
}

}  // namespace
}  // namespace tolvan
