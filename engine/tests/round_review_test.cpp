#include <gtest/gtest.h>

#include "ai/ai_seats.h"
#include "async/manual_executor.h"
#include "neural/round_review.h"
#include "neural/search_state.h"
#include "neural/solver.h"
#include "rules/hand_engine.h"
#include "rules/scoring.h"
#include "rules/widow.h"
#include "test_support.h"

namespace tolvan {
namespace {

using ::tolvan::testing::cards;

DecisionList plays(std::initializer_list<int> numbers) {
  DecisionList out;
  for (int n : numbers) out.push_back(PlayDecision{cardOf(n)});
  return out;
}

// Seat 1 holds the jack of clubs and refuses the widow (31 points). The pair
// wins tricks 1, 3 and 4 with the six, queen and queen of clubs and spades;
// the soloist has 53 points when it leads the king of hearts to trick 6.
// The person (seat 0), last to play, holds the ace and six of hearts:
//   ace: the pair takes 15, then the soloist's ten of hearts takes the six
//        and the king of spades: 67 for the soloist, 2 marks for each defender;
//   six: the soloist takes 4, then the ace takes the ten and the king of
//        spades: 57 for the soloist, who takes 2 marks, and none for the pair.
// So the six is best and the ace costs 2 marks and 10 card points.
PlayedRound heartsEnding() {
  Deal deal;
  deal.hands = {cards({4, 3, 2, 1, 16, 8, 5}), cards({19, 20, 21, 15, 13, 6, 7}),
                cards({24, 23, 22, 18, 17, 9, 10})};
  deal.widow = cards({14, 11, 12});
  DecisionList decisions{TakeWidowDecision{false}};
  for (const DecisionList& trick : {plays({4, 13, 24}), plays({17, 16, 20}), plays({15, 23, 1}), plays({22, 2, 19}),
                                    plays({18, 3, 21}), plays({6, 9, 8}), plays({5, 7, 10})}) {
    decisions.insert(decisions.end(), trick.begin(), trick.end());
  }
  return {deal, decisions, GameRules{}, {0, 0, 0}};
}

TEST(RoundReview, StepsFollowTheRoundAsPlayed) {
  const std::vector<RoundStep> steps = roundSteps(heartsEnding());
  ASSERT_EQ(steps.size(), 22u);
  EXPECT_EQ(steps[0].kind, StepKind::widow);
  EXPECT_EQ(steps[0].seat, 1);
  const RoundStep& ace = steps[18];
  EXPECT_EQ(ace.seat, 0);
  EXPECT_EQ(ace.trickIndex, 5);
  EXPECT_EQ(ace.hands[0], cards({8, 5}));
  EXPECT_EQ(ace.points[1], 53);
  EXPECT_EQ(ace.legal, cards({8, 5}));
}

TEST(RoundReview, TheAceOfHeartsCostsTwoMarks) {
  RoundReviewer reviewer(heartsEnding(), 0);
  ASSERT_EQ(reviewer.judgedSteps().size(), 7u);
  const Verdict v = reviewer.verdict(18);
  EXPECT_FALSE(v.isBest());
  EXPECT_EQ(v.bestCard, cardOf(5));
  EXPECT_EQ(v.chosen, (ReviewLine{2, 67}));
  EXPECT_EQ(v.best, (ReviewLine{0, 57}));
  EXPECT_EQ(v.marksCost(), 2);
  EXPECT_EQ(v.pointsCost(), 10);
  // The last card was forced: best by itself.
  EXPECT_TRUE(reviewer.verdict(19).isBest());
}

TEST(RoundReview, DecisionsThatAreNotTheRoundAreRefused) {
  PlayedRound round = heartsEnding();
  round.decisions.pop_back();
  EXPECT_THROW(roundSteps(round), RoundReviewError);
  round = heartsEnding();
  round.decisions.push_back(PlayDecision{cardOf(1)});
  EXPECT_THROW(roundSteps(round), RoundReviewError);
  round = heartsEnding();
  round.decisions[1] = PlayDecision{cardOf(24)};  // not in the leader's hand
  EXPECT_THROW(roundSteps(round), RoundReviewError);
  round = heartsEnding();
  round.decisions[0] = PlayDecision{cardOf(4)};
  EXPECT_THROW(roundSteps(round), RoundReviewError);
}

TEST(RoundReview, AStopAsksNoFurtherSolve) {
  RoundReviewer reviewer(heartsEnding(), 0);
  std::atomic<bool> stop = true;
  reviewer.setStop(&stop);
  EXPECT_THROW(reviewer.verdict(18), RoundReviewStopped);
  stop = false;
  EXPECT_EQ(reviewer.verdict(18).bestCard, cardOf(5));
}

TEST(RoundReview, DealOfRoundFollowsTheMatchGenerator) {
  PascalRandom random(99);
  Deal::next(random);
  const Deal second = Deal::next(random);
  EXPECT_EQ(dealOfRound(99, 1), second);
}

// The line of each legal card with a fresh solver: what a verdict claims must
// hold for every card, whatever the round's shared memo held.
ReviewLine freshLine(const RoundStep& step, Card card, int seat, const PlayedRound& round) {
  SearchState state;
  state.hands = step.hands;
  state.trick = step.trick;
  state.points = step.points;
  state.soloist = step.soloist;
  state.play(seat, card);
  const int total = ExactSolver().finalSoloistPoints(state);
  std::array<int, 2> defenders{};
  for (int s = 0, i = 0; s < 3; ++s) {
    if (s != step.soloist) defenders[static_cast<std::size_t>(i++)] = s;
  }
  Marks marks = round.marksBefore;
  Scoring(round.rules).applyRound(defenders, marks, 120 - total, total, step.soloist);
  return {marks[static_cast<std::size_t>(seat)] - round.marksBefore[static_cast<std::size_t>(seat)], total};
}

bool notWorse(const ReviewLine& a, const ReviewLine& b, bool soloist) {
  return a.marks < b.marks || (a.marks == b.marks && a.sidePoints(soloist) >= b.sidePoints(soloist));
}

// Random rounds from fixed seeds, judged for a defender: no legal card does
// better than the one called best, the best one never costs more than the
// one played, and a card called best is as good as the best.
TEST(RoundReview, BestNeverCostsMoreThanAnyOtherCard) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    const Deal deal = dealOfRound(seed, 0);
    ::tolvan::testing::RandomSeat a(seed), b(seed + 100), c(seed + 200);
    GameObserver observer;
    const Marks marks{static_cast<int>(seed % 5), static_cast<int>(seed % 3) * 4, 2};
    HandEngine engine({&a, &b, &c}, deal, marks, observer, {}, 0, GameRules{});
    ManualExecutor executor;
    runToEnd(executor, engine.run());
    const PlayedRound round{deal, engine.decisions(), GameRules{}, marks};
    const int seat = (Widow::owner(deal.hands, deal.widow) + 1 + static_cast<int>(seed % 2)) % 3;
    RoundReviewer reviewer(round, seat);
    for (int index : reviewer.judgedSteps()) {
      const RoundStep& step = reviewer.steps()[static_cast<std::size_t>(index)];
      const Verdict v = reviewer.verdict(index);
      ASSERT_GE(v.marksCost(), 0) << seed << " step " << index;
      if (v.marksCost() == 0) {
        ASSERT_GE(v.pointsCost(), 0) << seed << " step " << index;
      }
      for (Card card : step.legal) {
        const ReviewLine line = freshLine(step, card, seat, round);
        ASSERT_TRUE(notWorse(v.best, line, v.soloist)) << seed << " step " << index << " card " << card.number();
        if (card == v.bestCard) {
          ASSERT_EQ(line, v.best) << seed << " step " << index;
        }
        if (card == std::get<PlayDecision>(step.decision).card) {
          ASSERT_EQ(line, v.chosen) << seed << " step " << index;
        }
      }
    }
  }
}

// The soloist's widow question and put-back: the best put-back is no worse
// than the one made, and the widow's verdict names the better answer.
TEST(RoundReview, TheWidowAndThePutBackOfTheSoloist) {
  for (std::uint32_t seed = 3; seed <= 4; ++seed) {
    const Deal deal = dealOfRound(seed, 0);
    ::tolvan::testing::FirstLegalSeat a, b, c;
    GameObserver observer;
    HandEngine engine({&a, &b, &c}, deal, {0, 0, 0}, observer, {}, 0, GameRules{});
    ManualExecutor executor;
    runToEnd(executor, engine.run());
    const int owner = Widow::owner(deal.hands, deal.widow);
    RoundReviewer reviewer({deal, engine.decisions(), GameRules{}, {0, 0, 0}}, owner);
    const Verdict widow = reviewer.verdict(0);
    EXPECT_EQ(widow.kind, StepKind::widow);
    EXPECT_TRUE(widow.soloist);
    EXPECT_EQ(widow.chosen, widow.take);  // the seats always take
    EXPECT_EQ(widow.best, widow.bestIsTake ? widow.take : widow.refuse);
    EXPECT_TRUE(notWorse(widow.best, widow.take, true) && notWorse(widow.best, widow.refuse, true));
    const Verdict putBack = reviewer.verdict(1);
    EXPECT_EQ(putBack.kind, StepKind::putBack);
    EXPECT_EQ(putBack.best, widow.take);
    EXPECT_EQ(putBack.bestPutBack, widow.bestPutBack);
    EXPECT_TRUE(notWorse(putBack.best, putBack.chosen, true));
    EXPECT_EQ(putBack.bestPutBack.size(), 3u);
  }
}

// The put-back verdict against every choice of three solved on a solver of
// its own: the best is the first of the best lines (choices in order of the
// positions of the owner's cards, then the widow's), and the lines named are
// the exact ones. The rounds are the classic opponent's, whose put-backs are
// near the best, so that most choices are passed over without solving.
TEST(RoundReview, TheBestPutBackIsTheFirstBestOfEveryChoice) {
  int rounds = 0;
  for (std::uint32_t seed = 1; rounds < 2; ++seed) {
    PascalRandom random(seed);
    const Deal deal = Deal::next(random);
    std::array<std::unique_ptr<PlayerController>, 3> seats;
    for (auto& seat : seats) seat = controllerFor(AiDifficulty::hard, random);
    GameObserver observer;
    HandEngine engine({seats[0].get(), seats[1].get(), seats[2].get()}, deal, {0, 0, 0}, observer, {}, 0, GameRules{});
    ManualExecutor executor;
    runToEnd(executor, engine.run());
    if (!std::get<TakeWidowDecision>(engine.decisions().front()).take) continue;
    ++rounds;
    const int owner = Widow::owner(deal.hands, deal.widow);
    const PlayedRound round{deal, engine.decisions(), GameRules{}, {0, 0, 0}};
    RoundReviewer reviewer(round, owner);
    const Verdict putBack = reviewer.verdict(1);
    const CardList made = std::get<DiscardDecision>(reviewer.steps()[1].decision).cards;

    const RoundStep& widow = reviewer.steps().front();
    CardList all = widow.hands[static_cast<std::size_t>(owner)];
    for (Card c : widow.widow) all.push_back(c);
    std::optional<ReviewLine> best;
    CardList bestCards;
    ExactSolver solver;
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        for (std::size_t k = j + 1; k < all.size(); ++k) {
          SearchState state;
          state.hands = widow.hands;
          CardList& kept = state.hands[static_cast<std::size_t>(owner)];
          kept.clear();
          for (std::size_t m = 0; m < all.size(); ++m) {
            if (m != i && m != j && m != k) kept.push_back(all[m]);
          }
          const CardList cards{all[i], all[j], all[k]};
          state.trick = Trick{highestDiamondHolder(state.hands), GameRules{}, {}};
          state.soloist = owner;
          state.points[static_cast<std::size_t>(owner)] = cardPoints(cards);
          const int total = state.soloistPoints() + solver.soloPointsFromHere(state);
          Marks marks{0, 0, 0};
          Scoring(GameRules{}).applyRound({(owner + 1) % 3, (owner + 2) % 3}, marks, 120 - total, total, owner);
          const ReviewLine line{marks[static_cast<std::size_t>(owner)], total};
          if (!best || line.marks < best->marks || (line.marks == best->marks && total > best->soloistPoints)) {
            best = line;
            bestCards = cards;
          }
          if (std::is_permutation(cards.begin(), cards.end(), made.begin(), made.end())) {
            EXPECT_EQ(putBack.chosen, line) << seed;
          }
        }
      }
    }
    EXPECT_EQ(putBack.best, *best) << seed;
    EXPECT_EQ(putBack.bestPutBack, bestCards) << seed;
  }
}

}  // namespace
}  // namespace tolvan
