// What the round and match engines tell about the game, in order. Every call is
// awaited before the engine goes on, so an observer's animations set the pace.
// The default of each call is to do nothing. The events that credit card
// points carry every seat's points in the round so far, so that nobody counts
// them again.
#pragma once

#include "async/task.h"
#include "rules/card.h"
#include "rules/controller.h"
#include "rules/deck.h"
#include "rules/trick.h"

namespace tolvan {

struct RoundRecord;

class GameObserver {
 public:
  virtual ~GameObserver() = default;
  virtual Task<> onDeal(Deal deal);
  virtual Task<> onWidowOwner(int owner, CardList widow);
  // A refused widow's points are the owner's in points; a taken widow's count with the put-back.
  virtual Task<> onWidowDecision(int owner, bool take, SeatPoints points);
  virtual Task<> onDiscard(int owner, CardList cards, SeatPoints points);
  virtual Task<> onRoles(int soloist);
  virtual Task<> onTrickStart(int leader, int trickIndex);
  // trick is the engine's live trick, already holding card.
  virtual Task<> onCardPlayed(int seat, Card card, const Trick& trick);
  virtual Task<> onTrickWon(int winner, int trickPoints, SeatPoints points);
  virtual Task<> onRoundFinished();
  virtual Task<> onRoundScored(RoundRecord record);
};

}  // namespace tolvan
