#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "neural/neural_ai.h"
#include "neural/outcome.h"
#include "neural/search.h"
#include "neural/solver.h"
#include "neural_support.h"
#include "rules/deck.h"
#include "test_support.h"

namespace tolvan {
namespace {

using testing::cards;

TEST(Outcome, MarksForTheSoloistAndTheDefenders) {
  struct Case {
    int points;
    bool soloist;
    int value;
  };
  const std::vector<Case> cases = {{30, true, 4},  {31, true, 2},  {59, true, 2},  {60, true, 0},
                                   {119, true, 0}, {120, true, -2}, {0, true, 0},  {0, false, -2},
                                   {61, false, 2}, {89, false, 2},  {90, false, 4}, {119, false, 4},
                                   {120, false, 0}, {60, false, 0}, {1, true, 4},   {1, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(outcomeValue(c.points, c.soloist), c.value) << c.points << c.soloist;
}

// The recursion exactly as the rules state it: no memo, no early stop. With
// tieBreak, of equal values the mover takes the most points for its side.
int plainSoloPoints(const SearchState& state, bool tieBreak = false) {
  if (state.isOver()) return 0;
  const int p = state.toPlay();
  const CardList legal = state.legalFor(p);
  const int here = state.soloistPoints();
  const bool soloist = p == state.soloist;
  int best = std::numeric_limits<int>::max(), result = 0;
  for (Card c : legal) {
    SearchState copy = state;
    copy.play(p, c);
    const int gain = copy.soloistPoints() - here + plainSoloPoints(copy, tieBreak);
    const int v = outcomeValue(here + gain, soloist);
    const int side = soloist ? gain : -gain;
    if (v < best || (tieBreak && v == best && side > (soloist ? result : -result))) best = v, result = gain;
  }
  return result;
}

SearchState randomEnding(PascalRandom& random, int cardsEach) {
  const Deal deal = Deal::next(random);
  SearchState s;
  for (int seat = 0; seat < 3; ++seat) s.hands[seat] = CardList(deal.hands[seat].begin(), deal.hands[seat].begin() + cardsEach);
  s.soloist = random.next(3);
  s.trick = Trick{.leader = random.next(3), .rules = GameRules{}, .plays = {}};
  // Points already taken that sum with the remaining cards to at most 120.
  int held = 0;
  for (const CardList& h : s.hands) for (Card c : h) held += c.points();
  const int rest = 120 - held;
  s.points[s.soloist] = random.next(rest + 1);
  s.points[(s.soloist + 1) % 3] = rest - s.points[s.soloist];
  return s;
}

TEST(ExactSolver, AgreesWithThePlainRecursion) {
  for (const bool tieBreak : {false, true}) {
    PascalRandom random(31);
    ExactSolver solver(tieBreak);
    ExactSolver shared(tieBreak);  // one memo for every ending, as a round's review keeps it
    int differ = 0;
    for (int i = 0; i < 300; ++i) {
      const SearchState s = randomEnding(random, 1 + i % 4);
      const int plain = s.soloistPoints() + plainSoloPoints(s, tieBreak);
      EXPECT_EQ(solver.finalSoloistPoints(s), plain) << i << tieBreak;
      EXPECT_EQ(s.soloistPoints() + shared.soloPointsFromHere(s), plain) << i << tieBreak;
      // The review also asks from inside a trick, on the same memo.
      SearchState inside = s;
      inside.play(inside.toPlay(), inside.legalFor(inside.toPlay()).back());
      EXPECT_EQ(inside.soloistPoints() + shared.soloPointsFromHere(inside),
                inside.soloistPoints() + plainSoloPoints(inside, tieBreak))
          << i << tieBreak;
      differ += plain != s.soloistPoints() + plainSoloPoints(s);
    }
    if (tieBreak) {
      EXPECT_GT(differ, 0);  // the tie-break does choose other lines
    }
  }
}

// Ruling totals out must never rule out the solver's own answer, whatever the
// budget; and it does rule out totals the points still in play could reach,
// or the test would prove nothing.
TEST(ExactSolver, MayEndAmongNeverRulesOutTheAnswer) {
  PascalRandom random(47);
  int ruledOut = 0;
  for (int i = 0; i < 120; ++i) {
    const SearchState s = randomEnding(random, 1 + i % 4);
    const int answer = s.soloistPoints() + plainSoloPoints(s);
    for (const std::size_t budget : {std::size_t{0}, std::size_t{40}, std::numeric_limits<std::size_t>::max()}) {
      ExactSolver solver;  // each ending has a soloist of its own
      ExactSolver::Totals atLeast;
      for (int t = 0; t <= 120; ++t) {
        ExactSolver::Totals one;
        one.set(static_cast<std::size_t>(t));
        const bool may = solver.mayEndAmong(s, one, budget);
        if (t == answer) {
          EXPECT_TRUE(may) << i << " budget " << budget;
        }
        int open = 0;
        for (const CardList& hand : s.hands) open += cardPoints(hand);
        ruledOut += !may && t >= s.soloistPoints() && t <= s.soloistPoints() + open;
        if (t >= answer) atLeast.set(static_cast<std::size_t>(t));
      }
      EXPECT_TRUE(solver.mayEndAmong(s, atLeast, budget)) << i << " budget " << budget;
    }
  }
  EXPECT_GT(ruledOut, 0);
}

TEST(ExactSolver, LastTrickByHand) {
  SearchState s;
  s.hands = {cards({8}), cards({5}), cards({13})};  // ace of hearts, six of hearts, king of clubs
  s.trick = Trick{.leader = 0, .rules = GameRules{}, .plays = {}};
  s.points = {50, 0, 0};
  s.soloist = 0;
  EXPECT_EQ(ExactSolver().finalSoloistPoints(s), 50);  // the king of clubs trumps the ace
  s.hands[2] = cards({1});
  EXPECT_EQ(ExactSolver().finalSoloistPoints(s), 61);
}

TEST(SearchState, KeyText) {
  SearchState s;
  s.hands = {cards({1}), cards({2}), cards({3, 4})};
  s.trick = Trick{.leader = 2, .rules = GameRules{}, .plays = {}};
  s.trick.add(2, cardOf(5));
  s.points = {7, 0, 0};
  s.soloist = 0;
  const std::uint64_t a = 1 + 2ull * (1ull << 24);
  const std::uint64_t b = 12 + (2ull * 25 + 5) * (1ull << 24);
  EXPECT_EQ(s.keyText(), std::to_string(a) + "," + std::to_string(b) + ",7");
}

struct SearchFixture : ::testing::Test {
  NeuralModel model = testing::seededModel();

  NeuralSearch search(SearchLimits limits, std::uint32_t seed = 3) {
    return NeuralSearch(model, GameRules{}, limits, Determinizer(PascalRandom(seed)));
  }

  // Seat 1 to lead the second trick of a round it defends.
  static PlayContext midRound(GameRules rules = {}) {
    PlayContext ctx;
    ctx.seat = 1;
    ctx.soloist = 0;
    ctx.hand = cards({2, 6, 10, 14, 17, 21});
    Trick first{.leader = 0, .rules = rules, .plays = {}};
    first.add(0, cardOf(1));
    first.add(1, cardOf(4));
    first.add(2, cardOf(3));
    ctx.completedTricks.push_back(first);
    ctx.trick = Trick{.leader = 1, .rules = rules, .plays = {}};
    ctx.legal = ctx.hand;
    ctx.points = {0, 21, 0};
    ctx.rules = rules;
    return ctx;
  }
};

TEST_F(SearchFixture, OneLegalCardIsPlayedWithoutSampling) {
  PlayContext ctx = midRound();
  ctx.legal = cards({6});
  const SearchResult r = search({}).choose(ctx, Belief::forContext(ctx, {}), {0, 0, 0});
  EXPECT_EQ(r.card, cardOf(6));
  ASSERT_EQ(r.scores.size(), 1u);
  EXPECT_EQ(r.scores[0], (CardScore{cardOf(6), 0.0}));
  EXPECT_EQ(r.attempts, 0);
}

TEST_F(SearchFixture, NoDealFallsBackToThePlayNet) {
  PlayContext ctx = midRound();
  Belief belief = Belief::forContext(ctx, {});
  belief.possible[0] = 0;  // nothing may go to seat 0
  NeuralSearch s = search({.budget = SearchLimits::kNoDeadline});
  const SearchResult r = s.choose(ctx, belief, {0, 0, 0});
  EXPECT_TRUE(r.scores.empty());
  EXPECT_EQ(r.samples, 0);
  EXPECT_EQ(r.attempts, 32);
  EXPECT_EQ(r.card, s.policyPick(ctx, belief, {0, 0, 0}));
}

TEST_F(SearchFixture, ABudgetAlreadyPassedMakesExactlyOneAttempt) {
  const PlayContext ctx = midRound();
  const SearchResult r = search({.budget = std::chrono::milliseconds(0)}).choose(ctx, Belief::forContext(ctx, {}), {});
  EXPECT_EQ(r.attempts, 1);
  EXPECT_EQ(r.samples, 1);
  EXPECT_EQ(r.scores.size(), ctx.legal.size());
}

TEST_F(SearchFixture, WithoutADeadlinePlayIsDeterministic) {
  const PlayContext ctx = midRound();
  const Belief belief = Belief::forContext(ctx, {});
  const SearchResult a = search({.budget = SearchLimits::kNoDeadline}).choose(ctx, belief, {});
  const SearchResult b = search({.budget = SearchLimits::kNoDeadline}).choose(ctx, belief, {});
  EXPECT_EQ(a.samples, 32);
  EXPECT_EQ(a.card, b.card);
  EXPECT_EQ(a.scores, b.scores);
  // The chosen card has the smallest average.
  double chosen = 0;
  for (const CardScore& cs : a.scores) {
    if (cs.card == a.card) chosen = cs.score;
  }
  for (const CardScore& cs : a.scores) EXPECT_GE(cs.score, chosen);
}

TEST_F(SearchFixture, OnlyTheTablesLegalCardsAreCandidates) {
  // Under must-beat the table allows fewer cards than the default rules would.
  PlayContext ctx = midRound(GameRules{}.copyWith(true));
  ctx.trick.leader = 0;
  ctx.trick.add(0, cardOf(6));  // king of hearts led by the soloist
  ctx.hand = cards({2, 5, 7, 8, 14, 17});
  ctx.legal = legalFollows(ctx.hand, ctx.trick, ctx.rules);
  ASSERT_EQ(ctx.legal, cards({7, 8}));
  const SearchResult r = search({.budget = SearchLimits::kNoDeadline, .maxWorlds = 4}).choose(
      ctx, Belief::forContext(ctx, {}), {});
  ASSERT_EQ(r.scores.size(), 2u);
  EXPECT_EQ(r.scores[0].card, cardOf(7));
  EXPECT_EQ(r.scores[1].card, cardOf(8));
}

// With every hand known and three or fewer cards each, each candidate is
// judged by the solver's line: the tie-break never gives up marks, and among
// cards of equal marks it takes the one with the most points for the side.
TEST_F(SearchFixture, TiesOfEqualMarksGoToTheSidesCardPoints) {
  PascalRandom random(17);
  int decided = 0;
  for (int i = 0; i < 200; ++i) {
    // Hands in card order, as the determinizer deals them: the solver's line
    // among equal values follows the order of the cards.
    SearchState s = randomEnding(random, 2 + i % 2);
    for (CardList& h : s.hands) std::sort(h.begin(), h.end(), [](Card x, Card y) { return x.number() < y.number(); });
    const int seat = s.toPlay();
    PlayContext ctx;
    ctx.seat = seat;
    ctx.hand = s.hands[seat];
    ctx.trick = s.trick;
    ctx.legal = s.legalFor(seat);
    ctx.soloist = s.soloist;
    ctx.points = s.points;
    if (ctx.legal.size() < 2) continue;
    Belief belief(seat);
    for (int k = 0; k < 3; ++k) {
      belief.possible[k] = Belief::maskOf(s.hands[k]);
      belief.count[k] = static_cast<int>(s.hands[k].size());
    }
    belief.accountedFor = kFullDeck & ~(belief.possible[(seat + 1) % 3] | belief.possible[(seat + 2) % 3]);
    // Each card's marks and the side's points along the solver's line, the
    // solver breaking its own ties (tied) or not (plain).
    const auto choice = [&](bool tieBreak) {
      std::size_t best = 0;
      std::vector<std::pair<int, int>> lines;
      for (Card c : ctx.legal) {
        SearchState copy = s;
        copy.play(seat, c);
        const int solo = ExactSolver(tieBreak).finalSoloistPoints(copy);
        lines.push_back({outcomeValue(solo, seat == s.soloist), seat == s.soloist ? solo : 120 - solo});
        const auto& [v, side] = lines.back();
        if (v < lines[best].first || (tieBreak && v == lines[best].first && side > lines[best].second)) {
          best = lines.size() - 1;
        }
      }
      return best;
    };
    const std::size_t plain = choice(false), tied = choice(true);
    // Judged with the cards open: no play-outs.
    const SearchLimits limits{
        .budget = SearchLimits::kNoDeadline, .maxWorlds = 1, .playoutSoloist = 0, .playoutDefence = 0};
    SearchLimits off = limits;
    off.pointsTieBreak = 0;
    off.solverTieBreak = false;
    EXPECT_EQ(search(off).choose(ctx, belief, {}).card, ctx.legal[plain]) << i;
    EXPECT_EQ(search(limits).choose(ctx, belief, {}).card, ctx.legal[tied]) << i;
    decided += plain != tied;
  }
  EXPECT_GT(decided, 0);  // some endings did turn on the points
}

TEST(NeuralAi, EqualScoresKeepTheFirstThreeCards) {
  // A hand net that says the same of every holding.
  NeuralModel model = NeuralModel::fromBytes(testing::seededNet({120, 7}, 1, 0.0f).toBytes(), testing::playBytes(),
                                             testing::worldBytes());
  NeuralAi ai(model, PascalRandom(1));
  const CardList hand = cards({9, 3, 20, 1, 2, 4, 5});
  const auto [choice, score] = ai.bestDiscard(hand, cards({6, 7, 8}), 0);
  EXPECT_EQ(choice, cards({9, 3, 20}));
  EXPECT_NEAR(score, 4.0 / 6.0, 1e-6);  // uniform bands: (0 + 4 + 2 + 0 + 0 - 2) / 6
  // Equal values also take the widow (only a strictly better refusal leaves it).
  EXPECT_TRUE(ai.takeWidow(WidowContext{0, hand, cards({6, 7, 8}), {1, 2, 3}}));
  EXPECT_EQ(ai.marks, (Marks{1, 2, 3}));
}

TEST(NeuralAi, DiscardSplitsTheTenCardsWhenTheContextDoesNot) {
  NeuralModel model = testing::seededModel();
  NeuralAi ai(model, PascalRandom(1));
  DiscardContext ctx;
  ctx.hand = cards({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const CardList put = ai.discard(ctx);
  ASSERT_EQ(put.size(), 3u);
  EXPECT_EQ(ai.discarded, put);
  ctx.dealtHand = cards({1, 2, 3, 4, 5, 6, 7});
  ctx.widow = cards({8, 9, 10});
  NeuralAi again(model, PascalRandom(1));
  EXPECT_EQ(again.discard(ctx), put);
}

}  // namespace
}  // namespace tolvan
