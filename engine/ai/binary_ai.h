// BinaryAi: the classic opponent of the Hard strength and the fallback of
// Master. It decides on card numbers through a fixed dispatch to the classic
// strategies; when a strategy gives nothing legal it plays a random legal card
// drawn from the match's own generator, so its draws shape the later deals.
#pragma once

#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

class BinaryAi : public PlayerController {
 public:
  // random is the match's generator, shared with the deal and the other seats.
  explicit BinaryAi(PascalRandom& random) : _random(random) {}

  // Once the six of clubs has been seen in play it stays gone for the whole
  // match: the controller lives as long as the match.
  bool sixGone() const { return _sixGone; }

  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

  // The same answers, computed at once.
  static CardList discardAnswer(const DiscardContext& context);
  Card playAnswer(const PlayContext& context);

 private:
  PascalRandom& _random;
  bool _sixGone = false;
};

}  // namespace tolvan
