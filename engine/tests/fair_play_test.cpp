#include <gtest/gtest.h>

#include <algorithm>

#include "ai/ai_seats.h"
#include "ai/belief.h"
#include "ai_test_support.h"
#include "neural/master_seats.h"

namespace tolvan {
namespace {

using testing::answerOf;
using testing::RandomSeat;

// Every card play of a few rounds of random play, each with the true hands.
std::vector<PlayContext> positions(int rounds, const GameRules& rules) {
  std::vector<PlayContext> out;
  for (int r = 0; r < rounds; ++r) {
    PascalRandom random(static_cast<std::uint32_t>(1000 + r));
    RandomSeat a(3u * r + 1), b(3u * r + 2), c(3u * r + 3);
    GameObserver quiet;
    HandEngine engine({&a, &b, &c}, Deal::next(random), {0, 0, 0}, quiet, {}, 0, rules);
    ManualExecutor executor;
    runToEnd(executor, engine.run());
    for (RandomSeat* seat : {&a, &b, &c}) {
      for (const PlayContext& ctx : seat->playContexts) {
        if (ctx.legal.size() > 1) out.push_back(ctx);
      }
    }
  }
  return out;
}

// The same position with the cards the seat cannot see dealt again: each
// other seat keeps its count and gets only cards it may hold as far as the
// seat knows (its voids shown in play), the rest stays out of play. A card
// only one of them may hold goes there first.
std::optional<PlayContext> redealt(const PlayContext& ctx, PascalRandom& random) {
  const Belief belief = Belief::forContext(ctx, {});
  const int a = (ctx.seat + 1) % 3, b = (ctx.seat + 2) % 3;
  for (int attempt = 0; attempt < 200; ++attempt) {
    CardList hidden = Belief::cardsOf(belief.unknown());
    for (std::size_t i = hidden.size(); i > 1; --i) {
      std::swap(hidden[i - 1], hidden[static_cast<std::size_t>(random.next(static_cast<int>(i)))]);
    }
    const auto choices = [&](Card c) {
      return ((belief.possible[static_cast<std::size_t>(a)] & Belief::bit(c)) != 0) +
             ((belief.possible[static_cast<std::size_t>(b)] & Belief::bit(c)) != 0);
    };
    // Fewest choices first, in the shuffled order within each count (a stable
    // sort by bucket, with no temporary buffer).
    CardList byChoices;
    for (int n = 0; n <= 2; ++n) {
      for (Card c : hidden) {
        if (choices(c) == n) byChoices.push_back(c);
      }
    }
    hidden = byChoices;
    Hands hands = *ctx.hands;
    std::array<std::size_t, 3> want{};
    for (int s : {a, b}) {
      want[static_cast<std::size_t>(s)] = hands[static_cast<std::size_t>(s)].size();
      hands[static_cast<std::size_t>(s)].clear();
    }
    for (Card c : hidden) {
      // Of the seats that may hold it and have room, the first by a coin toss.
      std::vector<int> open;
      for (int s : {a, b}) {
        const auto i = static_cast<std::size_t>(s);
        if ((belief.possible[i] & Belief::bit(c)) && hands[i].size() < want[i]) open.push_back(s);
      }
      if (open.empty()) continue;
      const int to = open[static_cast<std::size_t>(random.next(static_cast<int>(open.size())))];
      hands[static_cast<std::size_t>(to)].push_back(c);
    }
    if (hands[static_cast<std::size_t>(a)].size() != want[static_cast<std::size_t>(a)] ||
        hands[static_cast<std::size_t>(b)].size() != want[static_cast<std::size_t>(b)]) {
      continue;
    }
    PlayContext other = ctx;
    other.hands = hands;
    return other;
  }
  return std::nullopt;
}

struct Seat {
  const char* name;
  std::function<std::unique_ptr<PlayerController>()> make;
};

// Whatever lies in the cards a seat cannot see, every strength plays the same card.
TEST(FairPlay, NoStrengthReadsAHiddenCard) {
  NeuralModel* model = shippedNeuralModel();
  ASSERT_NE(model, nullptr) << "the shipped models load";
  PascalRandom shared(7);
  const std::vector<Seat> seats = {
      {"easy", [&] { return controllerFor(AiDifficulty::easy, shared); }},
      {"normal", [&] { return controllerFor(AiDifficulty::normal, shared); }},
      {"hard", [&] { return controllerFor(AiDifficulty::hard, shared); }},
      {"master", [&] { return localMasterSeat(model, 99, shared, 4); }},
  };
  PascalRandom random(2026);
  // Under the must-trump agreement every void a play shows is certain.
  for (const GameRules& rules : {GameRules{}, GameRules{}.copyWith(true, true)}) {
    const std::vector<PlayContext> all = positions(rules.mustBeat ? 20 : 60, rules);
    ASSERT_GT(all.size(), 100u);
    int redeals = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const PlayContext& ctx = all[i];
      for (const Seat& seat : seats) {
        // Master searches: a sample of the positions keeps the test quick.
        if (std::string_view(seat.name) == "master" && i % 8 != 0) continue;
        const Card card = answerOf(seat.make()->play(ctx));
        for (int k = 0; k < 3; ++k) {
          const auto other = redealt(ctx, random);
          ASSERT_TRUE(other) << "the true deal fits, so some deal does";
          ++redeals;
          EXPECT_EQ(answerOf(seat.make()->play(*other)), card)
              << seat.name << " changed its card with the hidden hands, position " << i;
          // The same position as an online request carries no hands at all.
          PlayContext blind = ctx;
          blind.hands.reset();
          EXPECT_EQ(answerOf(seat.make()->play(blind)), card) << seat.name << " plays otherwise online";
        }
      }
    }
    EXPECT_GT(redeals, 1000);
  }
}

}  // namespace
}  // namespace tolvan
