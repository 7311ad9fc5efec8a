// How well the search's sampled deals place the cards a seat cannot see, with
// and without weighing each deal by the other seats' plays in it. Positions
// come from arena rounds: every card a seat chooses among two or more.
#include <cmath>
#include <cstdio>
#include <iostream>

#include "args.h"
#include "commands.h"
#include "neural/determinize.h"
#include "neural/inference.h"
#include "neural/master_seats.h"
#include "round_play.h"

namespace tolvan::cli {
namespace {

// Totals over the whole run. The uniform tallies count each sampled deal alike, the inferred ones
// weigh it by the plays seen. A defender's position is added to both pairs, so the defender
// figures are part of the general ones and not a supplement to them.
struct InferenceTally {
  HolderTally uniform, inferred;
  HolderTally defenderUniform, defenderInferred;
  long positions = 0;
};

// A seat that plays as its strength does and, before each card, measures the
// deals that its own view would sample.
class MeasuringSeat : public PlayerController {
 public:
  MeasuringSeat(std::unique_ptr<PlayerController> inner, NeuralModel& model, InferenceTally& tally, int worlds,
                double weight)
      : _inner(std::move(inner)), _inference(model), _tally(tally), _worlds(worlds), _weight(weight) {}

  Task<bool> takeWidow(WidowContext context) override {
    // Starts the seat without a put-back; one that is never asked to discard goes on measuring
    // with this empty list.
    _discarded.clear();
    Task<bool> t = _inner->takeWidow(std::move(context));
    co_return co_await std::move(t);
  }
  Task<CardList> discard(DiscardContext context) override {
    Task<CardList> t = _inner->discard(std::move(context));
    // A copy is kept because _measure passes the put-back to Belief::forContext before each later
    // choice of a card.
    _discarded = co_await std::move(t);
    co_return _discarded;
  }
  Task<Card> play(PlayContext context) override {
    // A forced card is no choice, and without the real hands there is nothing to score the samples
    // against. Measuring has to come before the inner seat is asked, since that call moves the
    // context away.
    if (context.legal.size() > 1 && context.hands) _measure(context);
    Task<Card> t = _inner->play(std::move(context));
    co_return co_await std::move(t);
  }

 private:
  void _measure(const PlayContext& ctx) {
    const Belief belief = Belief::forContext(ctx, _discarded);
    // A generator of its own keeps the sampling from drawing on the match's generator, which would
    // change the play being measured. The seed repeats from run to run: seat 2 with 5 cards gives
    // 2 * 7919 + 5 = 15843.
    Determinizer determinizer(PascalRandom(static_cast<std::uint32_t>(ctx.seat * 7919 + ctx.hand.size())));
    std::vector<Hands> deals;
    std::vector<double> logWeights;
    for (int w = 0; w < _worlds; ++w) {
      std::optional<Hands> deal;
      // Sampling can fail, so a world gets up to eight tries and is then skipped; deals may end up
      // shorter than _worlds.
      for (int tries = 0; tries < 8 && !deal; ++tries) deal = determinizer.deal(belief);
      if (!deal) continue;
      deals.push_back(*deal);
      // deals and logWeights grow together and must keep matching indexes. The factor on the
      // logarithm acts as an exponent on the likelihood: 1 uses it unchanged, and 0 makes finite
      // likelihoods count alike.
      logWeights.push_back(_weight * _inference.logLikelihood(ctx, *deal, {}));
    }
    // With no sample the position is left out of the tallies and of the count, and logWeights[0]
    // below needs at least one entry.
    if (deals.empty()) return;
    double top = logWeights[0];
    for (double l : logWeights) top = std::max(top, l);
    std::vector<double> uniform(deals.size(), 1.0), inferred;
    // Subtracting the largest logarithm gives the likeliest deal weight 1 and keeps very small
    // likelihoods from all rounding to 0: logarithms of -1000 and -1001 become 1 and about 0.37.
    for (double l : logWeights) inferred.push_back(std::exp(l - top));
    // Both tallies use the same deals and the same real hands, so they differ only by the
    // weighting.
    const HolderTally u = tallyHolders(ctx.seat, belief.unknown(), *ctx.hands, deals, uniform);
    const HolderTally i = tallyHolders(ctx.seat, belief.unknown(), *ctx.hands, deals, inferred);
    _tally.uniform.add(u);
    _tally.inferred.add(i);
    if (ctx.seat != ctx.soloist) {
      _tally.defenderUniform.add(u);
      _tally.defenderInferred.add(i);
    }
    ++_tally.positions;
  }

  std::unique_ptr<PlayerController> _inner;
  PlayInference _inference;
  // Shared by the measuring seats of the whole run, so it must outlive them.
  InferenceTally& _tally;
  int _worlds;
  double _weight;
  CardList _discarded;
};

Json tallyJson(const HolderTally& t) {
  return Json::object({{"cards", t.cards}, {"topHolder", t.accuracy()}, {"realHolderWeight", t.meanProbability()}});
}

}  // namespace

// inference --deals N [--seed S] [--a X] [--b Y] [--worlds W] [--weight K]:
// the arena's rounds of X against Y (master and hard by default), every seat
// measured before each card it chooses.
int inferenceCommand(const std::vector<std::string>& words) {
  const Args args(words, {"--a", "--b", "--deals", "--seed", "--worlds", "--weight"}, {});
  const std::int64_t deals = args.integer("--deals");
  if (deals < 1 || deals > 1'000'000) throw UsageError("--deals must be between 1 and 1000000");
  const std::int64_t worlds = args.integer("--worlds", 128);
  if (worlds < 1 || worlds > 100'000) throw UsageError("--worlds must be between 1 and 100000");
  const double weight = args.has("--weight") ? std::stod(args.text("--weight")) : 1.0;
  const std::int64_t seed = args.integer("--seed", 0);
  NeuralModel* model = shippedNeuralModel();
  if (!model) {
    std::fprintf(stderr, "master's models do not load from %s\n", shippedModelFolder().c_str());
    return 1;
  }
  const Strength& a = arenaStrengthNamed(args.has("--a") ? args.text("--a") : "master");
  const Strength& b = arenaStrengthNamed(args.has("--b") ? args.text("--b") : "hard");
  // A strength without a make function gives no seat to wrap, so it is refused before the lambdas
  // below would call it.
  if (!a.make || !b.make) throw UsageError("inference needs strengths that play from their own view");

  InferenceTally tally;
  std::array<Strength, 2> measured;
  for (std::size_t k = 0; k < 2; ++k) {
    const Strength& s = k == 0 ? a : b;
    // s is bound to a or b and not to anything local to the loop, so the captured reference stays
    // good after the iteration.
    measured[k] = {s.name, [&s, model, &tally, worlds, weight](PascalRandom& random) -> std::unique_ptr<PlayerController> {
                     return std::make_unique<MeasuringSeat>(s.make(random), *model, tally, static_cast<int>(worlds),
                                                            weight);
                   }};
  }
  for (std::int64_t i = 0; i < deals; ++i) {
    for (std::size_t alone = 0; alone < 2; ++alone) {
      for (std::size_t seat = 0; seat < 3; ++seat) {
        // The other strength fills the three seats first, then the lone one replaces it in a
        // single seat: alone 0 and seat 1 give b, a, b.
        std::array<const Strength*, 3> seats = {&measured[1 - alone], &measured[1 - alone], &measured[1 - alone]};
        seats[seat] = &measured[alone];
        // The returned round is not needed; the seats add to tally while they play.
        playFirstRound(seed + i, seats);
      }
    }
  }
  Json out = Json::object();
  out["deals"] = deals;
  out["positions"] = tally.positions;
  out["uniform"] = tallyJson(tally.uniform);
  out["inferred"] = tallyJson(tally.inferred);
  out["defenderUniform"] = tallyJson(tally.defenderUniform);
  out["defenderInferred"] = tallyJson(tally.defenderInferred);
  std::cout << out.dump() << '\n';
  return 0;
}

}  // namespace tolvan::cli
