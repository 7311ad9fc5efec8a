/*
 * Plays whole matches between computer seats and checks what they answer and what the engine
 * records. In the first test a wrapper stands between engine and seat, testing each discard and
 * play before handing it on. In the second an observer collects the deals, which are then compared
 * with those of a fresh generator. The manual executor runs each match to its end within the test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/ai_seats.h"
#include "ai_test_support.h"
#include "rules/match_engine.h"

namespace tolvan {
namespace {

// Passes every question to a real seat and checks its answer against the
// context, which the round engine itself trusts.
class CheckedSeat : public PlayerController {
 public:
  // Owns the real seat; the engine is given only raw pointers to the wrappers, so these must
  // outlive its run.
  explicit CheckedSeat(std::unique_ptr<PlayerController> seat) : _seat(std::move(seat)) {}
  // Passed on unchecked, since either answer is allowed.
  Task<bool> takeWidow(WidowContext c) override { co_return co_await _seat->takeWidow(c); }
  Task<CardList> discard(DiscardContext c) override {
    const CardList back = co_await _seat->discard(c);
    EXPECT_EQ(static_cast<int>(back.size()), c.rules.widowSize);
    // Each card returned is taken out of this copy, so a card given back twice is reported the
    // second time.
    CardList rest = c.hand;
    for (Card card : back) {
      auto it = std::find(rest.begin(), rest.end(), card);
      EXPECT_NE(it, rest.end()) << cardName(card) << " is not in the hand";
      // EXPECT_NE does not stop the test, so a missing card must not reach erase, where end() is
      // no valid position.
      if (it != rest.end()) rest.erase(it);
    }
    co_return back;
  }
  Task<Card> play(PlayContext c) override {
    const Card card = co_await _seat->play(c);
    EXPECT_NE(std::find(c.legal.begin(), c.legal.end(), card), c.legal.end()) << cardName(card) << " is not legal";
    ++plays;
    co_return card;
  }
  int plays = 0;

 private:
  std::unique_ptr<PlayerController> _seat;
};

TEST(ComputerSeats, WholeMatchesOfEveryMixPlayOnlyLegalCards) {
  const std::vector<std::array<AiDifficulty, 3>> mixes = {
      {AiDifficulty::hard, AiDifficulty::hard, AiDifficulty::hard},
      {AiDifficulty::hard, AiDifficulty::normal, AiDifficulty::easy},
      {AiDifficulty::easy, AiDifficulty::easy, AiDifficulty::normal},
      {AiDifficulty::master, AiDifficulty::normal, AiDifficulty::hard},
  };
  // Runs every mix under the default rules and again with mustBeat on and mustTrumpWhenVoid off,
  // which changes the legal cards.
  for (const auto& rules : {GameRules{}, GameRules{}.copyWith(true, false)}) {
    for (const auto& mix : mixes) {
      for (std::int64_t seed = 0; seed < 40; ++seed) {
        PascalRandom random(seed);
        std::vector<std::unique_ptr<CheckedSeat>> seats;
        for (AiDifficulty d : mix) seats.push_back(std::make_unique<CheckedSeat>(controllerFor(d, random)));
        GameObserver observer;
        MatchEngine engine(MatchEngineOptions{
            {seats[0].get(), seats[1].get(), seats[2].get()}, &observer, {}, {}, {}, &random, seed, rules, {}});
        ManualExecutor executor;
        const MatchResult result = runToEnd(executor, engine.run());
        ASSERT_TRUE(result.tolvan.has_value());
        const int plays = seats[0]->plays + seats[1]->plays + seats[2]->plays;
        // Three seats play seven cards each, 21 a round, so a match of five rounds must count 105
        // plays.
        EXPECT_EQ(plays, static_cast<int>(engine.records().size()) * 21);
        for (const RoundRecord& r : engine.records()) EXPECT_EQ(r.soloistPoints + r.pairPoints, 120);
      }
    }
  }
}

class DealLog : public GameObserver {
 public:
  Task<> onDeal(Deal deal) override {
    deals.push_back(deal);
    co_return;
  }
  std::vector<Deal> deals;
};

// No computer seat draws from the match generator, so every deal of a match
// follows from its seed alone, as a resumed match deals it again.
TEST(ComputerSeats, TheDealsOfAMatchFollowFromItsSeedAlone) {
  for (const AiDifficulty d : {AiDifficulty::easy, AiDifficulty::normal, AiDifficulty::hard}) {
    for (std::int64_t seed = 0; seed < 10; ++seed) {
      PascalRandom random(seed);
      // All three seats are handed the same generator the engine deals from, so a draw by one of
      // them would shift the later deals.
      auto a = controllerFor(d, random), b = controllerFor(d, random), c = controllerFor(d, random);
      DealLog log;
      MatchEngine engine(MatchEngineOptions{{a.get(), b.get(), c.get()}, &log, {}, {}, {}, &random, seed, {}, {}});
      ManualExecutor executor;
      runToEnd(executor, engine.run());
      // One deal would prove little, as it is made before a seat has played a card; the second can
      // show a draw made during the first round.
      ASSERT_GE(log.deals.size(), 2u);
      PascalRandom alone(seed);
      for (std::size_t r = 0; r < log.deals.size(); ++r) {
        EXPECT_EQ(Deal::next(alone), log.deals[r]) << nameOf(d) << " seed " << seed << " round " << r;
      }
    }
  }
}

}  // namespace
}  // namespace tolvan
