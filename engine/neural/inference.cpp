/*
 * Weighs sampled deals by the play net and measures how well such weights place the hidden cards.
 * logLikelihood first winds the position back to the start of play, then replays it card by card,
 * so that each choice is scored from the hand, points and belief its seat had before it. Hands,
 * points and beliefs must therefore move on only after a card is scored. The feature buffer is
 * shared by all calls on an instance, so two calls must not run on it at once.
 */
#include "neural/inference.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "neural/features.h"

namespace tolvan {

PlayInference::PlayInference(NeuralModel& model) : _model(model), _features(kPlayFeatureCount) {}

double PlayInference::logLikelihood(const PlayContext& ctx, const Hands& deal, const Marks& marks) {
  // Step 1. Every seat's hand at the start of play: what it holds in the deal
  // and what it has played since. The cards of no hand are the widow or the
  // put-back, known to the soloist as its own.
  std::array<CardMask, 3> held{};
  for (int s = 0; s < 3; ++s) held[static_cast<std::size_t>(s)] = Belief::maskOf(deal[static_cast<std::size_t>(s)]);
  // The asking seat's hand is known, so it replaces whatever the deal lists for that seat.
  held[static_cast<std::size_t>(ctx.seat)] = Belief::maskOf(ctx.hand);
  SeatPoints points = ctx.points;
  // Visits the tricks in play order, the unfinished one last; both the winding back and the replay
  // use it.
  const auto eachTrick = [&ctx](auto&& f) {
    for (const Trick& t : ctx.completedTricks) f(t);
    f(ctx.trick);
  };
  eachTrick([&](const Trick& t) {
    for (const PlayedCard& p : t.plays) held[static_cast<std::size_t>(p.seat)] |= Belief::bit(p.card);
  });
  // Leaves the points each seat had before the first trick; the replay adds them again trick by
  // trick. The current trick has not been credited yet, so it is left out.
  for (const Trick& t : ctx.completedTricks) points[static_cast<std::size_t>(t.winner()->seat)] -= t.points();
  const CardMask outOfPlay = kFullDeck & ~(held[0] | held[1] | held[2]);

  // Step 2. Each other seat's belief from its own start of play.
  std::array<Belief, 3> beliefs = {Belief(0), Belief(1), Belief(2)};
  // The asking seat's belief is never started, and the replay neither updates nor reads it.
  for (int s = 0; s < 3; ++s) {
    if (s == ctx.seat) continue;
    const CardList known = s == ctx.soloist ? Belief::cardsOf(outOfPlay) : CardList{};
    beliefs[static_cast<std::size_t>(s)].startRound(known, Belief::cardsOf(held[static_cast<std::size_t>(s)]));
  }

  // Step 3. Replay the round; score every card another seat chose among two or more.
  double total = 0;
  eachTrick([&](const Trick& t) {
    Trick partial{.leader = t.leader, .rules = ctx.rules, .plays = {}};
    for (const PlayedCard& p : t.plays) {
      const auto seat = static_cast<std::size_t>(p.seat);
      if (p.seat != ctx.seat) {
        PlayContext view;
        view.seat = p.seat;
        view.hand = Belief::cardsOf(held[seat]);
        view.trick = partial;
        view.legal = partial.plays.empty() ? view.hand : legalFollows(view.hand, partial, ctx.rules);
        view.soloist = ctx.soloist;
        view.points = points;
        view.rules = ctx.rules;
        // This test comes before the size test, or a single legal card other than the one played
        // would pass as a forced move. The fixed penalty stands in for the log of 0, so one such
        // card does not rule the deal out entirely.
        if (std::find(view.legal.begin(), view.legal.end(), p.card) == view.legal.end()) {
          total += kImpossible;
        } else if (view.legal.size() > 1) {
          // A forced card says nothing about the hand and adds log 1 = 0.
          PlayFeatures::write(_features, view, beliefs[seat], marks);
          const auto out = _model.play.evaluate(_features);
          const auto logit = [&out](Card c) { return static_cast<double>(out[static_cast<std::size_t>(c.number() - 1)]); };
          // Log of the softmax over the legal cards. Subtracting the top logit keeps every
          // exponential at 1 or below, so none overflows. With logits 2 and 0 and the second card
          // played: 0 − 2 − ln(1 + 0.135) ≈ −2.13.
          double top = -std::numeric_limits<double>::infinity();
          for (Card c : view.legal) top = std::max(top, logit(c));
          double sum = 0;
          for (Card c : view.legal) sum += std::exp(logit(c) - top);
          total += logit(p.card) - top - std::log(sum);
        }
      }
      // The beliefs get the trick as it stood before this card, so the copy has to be taken ahead
      // of partial.add.
      const Trick before = Trick{.leader = partial.leader, .rules = GameRules{}, .plays = partial.plays};
      for (int s = 0; s < 3; ++s) {
        if (s != ctx.seat) beliefs[static_cast<std::size_t>(s)].observePlay(p.seat, p.card, before);
      }
      held[seat] &= ~Belief::bit(p.card);
      partial.add(p.seat, p.card);
    }
    if (partial.complete()) points[static_cast<std::size_t>(partial.winner()->seat)] += partial.points();
  });
  return total;
}

HolderTally tallyHolders(int seat, CardMask unknown, const Hands& real, const std::vector<Hands>& deals,
                         const std::vector<double>& weights) {
  HolderTally tally;
  double weightSum = 0;
  for (double w : weights) weightSum += w;
  // Written as a negation so that a NaN sum is caught as well; the division by weightSum below
  // needs a positive value.
  if (deals.empty() || !(weightSum > 0)) return tally;
  // Places: the two other seats, then "in no hand" (index 2).
  const int others[2] = {(seat + 1) % 3, (seat + 2) % 3};
  const auto placeIn = [&others](const Hands& hands, CardMask b) {
    for (int k = 0; k < 2; ++k) {
      if (Belief::maskOf(hands[static_cast<std::size_t>(others[k])]) & b) return k;
    }
    return 2;
  };
  for (int n = 1; n <= kDeckSize; ++n) {
    const CardMask b = CardMask{1} << (n - 1);
    if (!(unknown & b)) continue;
    std::array<double, 3> mass{};
    // With weights 3 and 1 and a card placed differently by the two deals, the masses are 3 and 1.
    // If the first deal is right, topHits grows by 1 and realProbability by 0.75.
    for (std::size_t i = 0; i < deals.size(); ++i) mass[static_cast<std::size_t>(placeIn(deals[i], b))] += weights[i];
    const int truth = placeIn(real, b);
    const double top = *std::max_element(mass.begin(), mass.end());
    const auto ties = std::count(mass.begin(), mass.end(), top);
    ++tally.cards;
    // Exact comparison works because top is a copy of one of the masses. A two-way tie that
    // includes the real place counts 0.5.
    if (mass[static_cast<std::size_t>(truth)] == top) tally.topHits += 1.0 / static_cast<double>(ties);
    tally.realProbability += mass[static_cast<std::size_t>(truth)] / weightSum;
  }
  return tally;
}

}  // namespace tolvan
