/*
 * Plays thousands of seeded rounds with random seats and lets an observer recompute the state of
 * the game from the events alone. HandEngine reports each step to the Referee, which keeps its own
 * hands and points and compares them with the event before going on. The callbacks depend on the
 * engine's order: deal, widow owner, decision, discard if the widow was taken, then seven tricks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "async/manual_executor.h"
#include "rules/hand_engine.h"
#include "test_support.h"

namespace tolvan {
namespace {

// Follows the round from the observer's side and checks every rule on the way.
class Referee : public GameObserver {
 public:
  explicit Referee(GameRules rules) : _rules(rules) {}

  Task<> onDeal(Deal deal) override {
    std::set<int> seen;
    for (const auto& h : deal.hands) {
      EXPECT_EQ(h.size(), 7u);
      for (Card c : h) seen.insert(c.number());
    }
    for (Card c : deal.widow) seen.insert(c.number());
    // Three hands of seven and a widow of three make 24 cards. The set drops duplicates, so a card
    // dealt twice would give 23.
    EXPECT_EQ(seen.size(), 24u);
    _hands = deal.hands;
    _widow = deal.widow;
    co_return;
  }
  Task<> onWidowOwner(int owner, CardList) override {
    _owner = owner;
    co_return;
  }
  // The running points the events carry: every card's points counted once,
  // to the side that holds it at the end of the round.
  Task<> onWidowDecision(int, bool take, SeatPoints points) override {
    _points = {0, 0, 0};
    // A taken widow goes into the owner's hand and scores nothing yet, as its points follow the
    // cards into the discard or the tricks. A refused widow counts for the owner at once.
    if (take) {
      for (Card c : _widow) _hands[_owner].push_back(c);
    } else {
      for (Card c : _widow) _points[_owner] += c.points();
    }
    EXPECT_EQ(points, _points);
    co_return;
  }
  Task<> onDiscard(int owner, CardList cards, SeatPoints points) override {
    for (Card c : cards) _points[owner] += c.points();
    EXPECT_EQ(points, _points);
    EXPECT_EQ(cards.size(), 3u);
    for (Card c : cards) {
      auto it = std::find(_hands[owner].begin(), _hands[owner].end(), c);
      EXPECT_NE(it, _hands[owner].end());
      if (it != _hands[owner].end()) _hands[owner].erase(it);
    }
    co_return;
  }
  Task<> onTrickStart(int, int) override {
    ++tricks;
    co_return;
  }
  Task<> onCardPlayed(int seat, Card card, const Trick& trick) override {
    // The event's trick already contains the card just played. It is removed so that legality is
    // judged on the table as the player saw it, with the card still in hand.
    Trick before = trick;
    before.plays.pop_back();
    const CardList legal = legalFollows(_hands[seat], before, _rules);
    EXPECT_NE(std::find(legal.begin(), legal.end(), card), legal.end()) << "illegal " << cardName(card);
    // A card is refused with a reason exactly when it is not legal.
    for (Card held : _hands[seat]) {
      const bool isLegal = std::find(legal.begin(), legal.end(), held) != legal.end();
      EXPECT_EQ(playRefusal(_hands[seat], before, _rules, held).has_value(), !isLegal) << cardName(held);
    }
    auto& hand = _hands[seat];
    hand.erase(std::find(hand.begin(), hand.end(), card));
    co_return;
  }
  Task<> onTrickWon(int winner, int trickPoints, SeatPoints points) override {
    _points[winner] += trickPoints;
    EXPECT_EQ(points, _points);
    co_return;
  }
  Task<> onRoundFinished() override {
    for (const auto& h : _hands) EXPECT_TRUE(h.empty());
    EXPECT_EQ(_points[0] + _points[1] + _points[2], 120);
    co_return;
  }

  int tricks = 0;

 private:
  GameRules _rules;
  Hands _hands;
  CardList _widow;
  int _owner = 0;
  SeatPoints _points{};
};

TEST(Property, RandomRoundsKeepEveryInvariant) {
  ManualExecutor ex;
  for (int seed = 0; seed < 4000; ++seed) {
    GameRules rules;
    // Four consecutive seeds cover all four rule combinations: seed 1 sets both flags, seed 2
    // neither.
    rules.mustBeat = seed % 2 == 1;
    rules.mustTrumpWhenVoid = seed % 4 < 2;
    testing::RandomSeat a(seed * 3 + 1), b(seed * 3 + 2), c(seed * 3 + 3);
    Referee referee(rules);
    PascalRandom random(seed * 7919);
    HandEngine engine({&a, &b, &c}, Deal::next(random), {0, 0, 0}, referee, {}, 0, rules);
    const HandOutcome out = runToEnd(ex, engine.run());
    ASSERT_EQ(out.soloistPoints + out.pairPoints, 120) << seed;
    ASSERT_EQ(referee.tricks, 7);
    // Seven tricks of three plays make 21 decisions and the widow question one more, so 22; a
    // taken widow adds the discard.
    ASSERT_EQ(engine.decisions().size(), out.take ? 23u : 22u);
    // The Referee uses EXPECT, which does not stop the round. This ends the run at the first bad
    // seed and names it.
    if (::testing::Test::HasFailure()) FAIL() << "seed " << seed;
  }
}

}  // namespace
}  // namespace tolvan
