// HeuristicAi: the Easy (skill 0) and Normal (skill 1) computer seat. Every
// answer is a pure function of the context: no memory, no randomness. Skill 0
// never plays to win a trick; skill 1 wins a trick worth the effort.
#pragma once

#include "rules/controller.h"

namespace tolvan {

class HeuristicAi : public PlayerController {
 public:
  explicit HeuristicAi(int skill) : _skill(skill) {}

  int skill() const { return _skill; }

  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

  // The same answers, computed at once.
  static bool widowAnswer(const WidowContext& context);
  static CardList discardAnswer(const DiscardContext& context);
  Card playAnswer(const PlayContext& context) const;

  // Each trump adds its number − 8; every card adds half its points, rounded down.
  static int handStrength(const CardList& cards);

 private:
  static int _trumpCount(const CardList& cards);
  static Card _lowest(const CardList& cards);
  static Card _highest(const CardList& cards);
  // The most card points; of equal cards the first in the list.
  static Card _highestPoints(const CardList& cards);

  int _skill;
};

// The cheapest widowSize cards: plain before trump, then fewest points, then
// lowest number. Also the classic seat's put-back when its own table cannot answer.
CardList cheapestCards(const CardList& hand, int count);

}  // namespace tolvan
