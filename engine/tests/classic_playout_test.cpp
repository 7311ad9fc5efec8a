#include <gtest/gtest.h>

#include <vector>

#include "ai/binary_ai.h"
#include "ai_test_support.h"
#include "neural/classic_playout.h"
#include "rules/deck.h"
#include "rules/hand_engine.h"

namespace tolvan {
namespace {

// A classic seat that writes down every play it was asked for and its answer.
class WatchedClassicSeat : public PlayerController {
 public:
  Task<bool> takeWidow(WidowContext c) override { return _ai.takeWidow(std::move(c)); }
  Task<CardList> discard(DiscardContext c) override { return _ai.discard(std::move(c)); }
  Task<Card> play(PlayContext c) override {
    const Card card = testing::answerOf(_ai.play(c));
    asked.push_back({c, card});
    co_return card;
  }

  std::vector<std::pair<PlayContext, Card>> asked;

 private:
  BinaryAi _ai;
};

// From every card of whole rounds between classic seats, the play-out of the
// card they chose must end the round exactly as the engine did: the same
// put-back known to the soloist alone, the same six of clubs seen by each
// seat, the same tricks and points.
TEST(ClassicPlayout, EndsEveryRoundAsTheEngineDoesBetweenClassicSeats) {
  int cardsChecked = 0;
  for (std::int64_t seed = 1; seed <= 40; ++seed) {
    PascalRandom random(seed);
    std::array<WatchedClassicSeat, 3> seats;
    GameObserver observer;
    HandEngine engine({&seats[0], &seats[1], &seats[2]}, Deal::next(random), {0, 0, 0}, observer, {}, 0,
                      GameRules{});
    const HandOutcome outcome = testing::answerOf(engine.run());
    for (const WatchedClassicSeat& seat : seats) {
      for (const auto& [context, card] : seat.asked) {
        ASSERT_TRUE(context.hands);
        EXPECT_EQ(classicPlayout(context, *context.hands, card), outcome.soloistPoints)
            << "seed " << seed << " seat " << context.seat << " hand " << context.hand.size();
        ++cardsChecked;
      }
    }
  }
  EXPECT_EQ(cardsChecked, 40 * 21);
}

}  // namespace
}  // namespace tolvan
