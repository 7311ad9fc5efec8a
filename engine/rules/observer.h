// What the round and match engines tell about the game, in order. Every call is
// awaited before the engine goes on, so an observer's animations set the pace.
// The default of each call is to do nothing.
#pragma once

#include "async/task.h"
#include "rules/card.h"
#include "rules/deck.h"
#include "rules/trick.h"

namespace tolvan {

struct RoundRecord;

class GameObserver {
 public:
  virtual ~GameObserver() = default;
  virtual Task<> onDeal(Deal deal);
  virtual Task<> onWidowOwner(int owner, CardList widow);
  virtual Task<> onWidowDecision(int owner, bool take);
  virtual Task<> onDiscard(int owner, CardList cards);
  virtual Task<> onRoles(int soloist);
  virtual Task<> onTrickStart(int leader, int trickIndex);
  // trick is the engine's live trick, already holding card.
  virtual Task<> onCardPlayed(int seat, Card card, const Trick& trick);
  virtual Task<> onTrickWon(int winner, int points);
  virtual Task<> onRoundFinished();
  virtual Task<> onRoundScored(RoundRecord record);
};

}  // namespace tolvan
