// A hint sees only the person's seat: the same visible position in two deals
// that differ in the hidden hands gives the same request and the same answer
// from the shipped models; the worker's answers decode back into cards.
#include <gtest/gtest.h>

#include <algorithm>

#include "neural/hint_request.h"
#include "neural/master_seats.h"
#include "rules/deck.h"
#include "rules/trick.h"

namespace tolvan {
namespace {

// A deal and its twin: seats 1 and 2 swap all but one card each, so the
// hidden hands differ while seat 0's hand and the widow stay.
std::pair<Deal, Deal> twinDeals(std::int64_t seed) {
  PascalRandom random(seed);
  const Deal deal = Deal::next(random);
  Deal twin = deal;
  for (std::size_t i = 1; i < twin.hands[1].size(); ++i) std::swap(twin.hands[1][i], twin.hands[2][i]);
  return {deal, twin};
}

PlayContext playContext(const Deal& deal, bool withTrick) {
  PlayContext ctx;
  ctx.seat = 0;
  ctx.soloist = 1;
  ctx.hand = deal.hands[0];
  ctx.rules = GameRules{};
  ctx.trick = Trick{.leader = withTrick ? 2 : 0, .rules = ctx.rules, .plays = {}};
  // Seat 2 leads its first card, which stays in its hand in both deals.
  if (withTrick) ctx.trick.add(2, deal.hands[2][0]);
  ctx.legal = legalFollows(ctx.hand, ctx.trick, ctx.rules);
  ctx.points = {10, 0, 0};
  ctx.hands = Hands{deal.hands[0], deal.hands[1], deal.hands[2]};
  return ctx;
}

TEST(HintRequest, HiddenHandsChangeNeitherTheRequestNorTheAnswer) {
  NeuralModel* model = shippedNeuralModel();
  ASSERT_NE(model, nullptr) << "the shipped models load";
  for (std::int64_t seed : {5, 77, 2026}) {
    const auto [deal, twin] = twinDeals(seed);
    ASSERT_NE(deal.hands[1], twin.hands[1]);
    const Marks marks{2, 4, 0};
    const DecisionList decisions{TakeWidowDecision{true}, DiscardDecision{{deal.hands[1][0], deal.hands[1][1], deal.hands[1][2]}}};
    const DecisionList twinDecisions{TakeWidowDecision{true}, DiscardDecision{{twin.hands[1][0], twin.hands[1][1], twin.hands[1][2]}}};
    for (bool withTrick : {false, true}) {
      const Json a = hintRequest(playContext(deal, withTrick), decisions, marks);
      const Json b = hintRequest(playContext(twin, withTrick), twinDecisions, marks);
      EXPECT_EQ(a, b) << seed;
      const int card = answerWorkerRequest(*model, a);
      EXPECT_EQ(card, answerWorkerRequest(*model, b)) << seed;
      const CardList legal = playContext(deal, withTrick).legal;
      EXPECT_TRUE(std::find(legal.begin(), legal.end(), *cardByNumber(card)) != legal.end());
    }
    // The widow question and the put-back see the person's cards alone.
    const WidowContext widow{0, deal.hands[0], deal.widow, marks};
    const int take = answerWorkerRequest(*model, hintRequest(widow));
    EXPECT_TRUE(take == 0 || take == 1);
    CardList all = deal.hands[0];
    for (Card c : deal.widow) all.push_back(c);
    const DiscardContext discard{all, deal.hands[0], deal.widow, 0, GameRules{}};
    const CardList putBack = cardsOfMask(answerWorkerRequest(*model, hintRequest(discard, marks)));
    ASSERT_EQ(putBack.size(), 3u);
    for (Card c : putBack) EXPECT_TRUE(std::find(all.begin(), all.end(), c) != all.end());
  }
}

TEST(HintRequest, OnlyTheSoloistsOwnPutBackTravels) {
  const auto [deal, twin] = twinDeals(11);
  const DiscardDecision put{{deal.hands[1][0], deal.hands[1][1], deal.hands[1][2]}};
  PlayContext defender = playContext(deal, false);
  EXPECT_EQ(hintRequest(defender, {TakeWidowDecision{false}, put}, {}).at("discarded"), Json::array());
  EXPECT_EQ(hintRequest(defender, {TakeWidowDecision{false}, put}, {}).at("widowTaken"), false);
  PlayContext soloist = defender;
  soloist.soloist = 0;
  EXPECT_EQ(hintRequest(soloist, {TakeWidowDecision{true}, put}, {}).at("discarded").size(), 3u);
}

TEST(HintRequest, MalformedRequestsAreRefused) {
  NeuralModel* model = shippedNeuralModel();
  ASSERT_NE(model, nullptr);
  const Json bad[] = {
      Json{{"kind", "bid"}},
      Json{{"kind", "widow"}, {"seat", 3}, {"hand", Json::array()}, {"widow", Json::array()}, {"marks", {0, 0, 0}}},
      Json{{"kind", "widow"}, {"seat", 0}, {"hand", {25}}, {"widow", Json::array()}, {"marks", {0, 0, 0}}},
      Json{{"kind", "discard"}, {"seat", 0}, {"hand", {1, 2}}, {"dealtHand", {1}}, {"widow", {2}},
           {"rules", GameRules{}.toJson()}, {"marks", {0, 0, 0}}},
  };
  for (const Json& request : bad) EXPECT_ANY_THROW(answerWorkerRequest(*model, request)) << request.dump();
  Json worlds = hintRequest(playContext(twinDeals(3).first, false), {}, {});
  worlds["worlds"] = kMaxRequestWorlds + 1;
  EXPECT_ANY_THROW(answerWorkerRequest(*model, worlds));
}

TEST(HintRequest, CardMasksRoundTrip) {
  const CardList cards{*cardByNumber(1), *cardByNumber(13), *cardByNumber(24)};
  EXPECT_EQ(maskOfCards(cards), 1 | (1 << 12) | (1 << 23));
  EXPECT_EQ(cardsOfMask(maskOfCards(cards)), cards);
}

}  // namespace
}  // namespace tolvan
