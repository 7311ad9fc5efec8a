// BinaryAi: the classic opponent of the Hard strength and the fallback of
// Master. It decides on card numbers through a fixed dispatch to the classic
// strategies. It sees what its seat sees and nothing more: its hand, the
// tricks, the widow when it owns it and its own put-back. Where the table
// leaves a spot open, or a strategy names nothing legal, it plays a card of
// its own choice; it never draws from the match's generator, so the deals of
// a match depend on the seed alone.
#pragma once

#include "ai/belief.h"
#include "ai/binary_strategies.h"
#include "rules/controller.h"

namespace tolvan {

// The facts of the trick for the seat to play, as the classic strategies see
// them. For a defender, whether the partner and the soloist may still hold a
// card above the led one comes from the seat's belief, never from their hands.
strategies::TrickFacts trickFacts(const PlayContext& context, const Belief& belief);

class BinaryAi : public PlayerController {
 public:
  BinaryAi() = default;
  // A seat taken up in a round under way: its put-back while it is the
  // soloist, and whether the six of clubs has already been seen in play.
  BinaryAi(CardList putBack, bool sixGone) : _sixGone(sixGone), _putBack(putBack) {}

  // Once the six of clubs has been seen in play it stays gone for the whole
  // match: the controller lives as long as the match.
  bool sixGone() const { return _sixGone; }

  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

  // The same answers, computed at once.
  static bool widowAnswer(const WidowContext& context);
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
  static Situation situationOf(const PlayContext& context, const Belief& belief);

  // Whether the classic table names a legal card here; elsewhere the seat's
  // own choice plays.
  bool tableDecides(const PlayContext& context) const;

 private:
  Belief _beliefFor(const PlayContext& context) const;
  // The seat's own card where the classic table is known to lose marks; none leaves it to the table.
  static std::optional<Card> _mended(const Situation& s, const PlayContext& context, const Belief& belief);
  // The strategy's answer for the situation; none sends the play to the seat's own choice.
  strategies::Answer _dispatch(const Situation& s) const;
  static strategies::Answer _defend(const Situation& s, strategies::Answer (*strategy)(strategies::Numbers, int, int));
  // The card where the table gives none.
  Card _ownChoice(const Situation& s, const PlayContext& context, const Belief& belief) const;

  bool _sixGone = false;
  // This round's put-back while the seat is the soloist; out of play, so known.
  CardList _putBack;
};

}  // namespace tolvan
