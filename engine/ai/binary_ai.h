// BinaryAi: the classic opponent of the Hard strength and the fallback of
// Master. It decides on card numbers through a fixed dispatch to the classic
// strategies; when a strategy gives nothing legal it plays a random legal card
// drawn from the match's own generator, so its draws shape the later deals.
#pragma once

#include "ai/binary_strategies.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan {

// The facts of the trick for the seat to play, as the classic strategies see them.
strategies::TrickFacts trickFacts(const PlayContext& context);

class BinaryAi : public PlayerController {
 public:
  // random is the match's generator, shared with the deal and the other seats.
  explicit BinaryAi(PascalRandom& random) : _random(random) {}

  // Once the six of clubs has been seen in play it stays gone for the whole
  // match: the controller lives as long as the match.
  bool sixGone() const { return _sixGone; }

  // Always takes the widow.
  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

  // The same answers, computed at once.
  static CardList discardAnswer(const DiscardContext& context);
  Card playAnswer(const PlayContext& context);

  // What the dispatch reads besides the trick facts.
  struct Situation {
    StaticVector<int, kDeckSize> hand;   // ascending
    StaticVector<int, kDeckSize> legal;  // ascending
    int position = 1;                    // 1 leads, 3 plays last
    bool isSoloist = false;
    int ledCount = 0;  // hand numbers in the led card's band
    bool holdsSix = false;
    bool holdsQueen = false;
    bool lastCard = false;
    strategies::TrickFacts facts;
  };
  static Situation situationOf(const PlayContext& context);

 private:
  // The strategy's answer for the situation; none sends the play to the fallback.
  strategies::Answer _dispatch(const Situation& s) const;
  static strategies::Answer _defend(const Situation& s, strategies::Answer (*strategy)(strategies::Numbers, int, int));
  int _randomLegal(const Situation& s);

  PascalRandom& _random;
  bool _sixGone = false;
};

}  // namespace tolvan
