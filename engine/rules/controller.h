// A seat at the table. The round engine asks it for each decision through a
// fresh context and awaits the answer; every kind of seat (the person, the
// computer opponents, a remote player) implements these three questions.
#pragma once

#include <array>
#include <optional>

#include "async/task.h"
#include "rules/card.h"
#include "rules/rules.h"
#include "rules/trick.h"

namespace tolvan {

using Marks = std::array<int, 3>;
using SeatPoints = std::array<int, 3>;
using Hands = std::array<CardList, 3>;

struct WidowContext {
  int seat = 0;
  CardList hand;
  CardList widow;
  Marks marks{};
};

struct DiscardContext {
  CardList hand;       // the dealt cards followed by the widow cards
  CardList dealtHand;  // the dealt cards alone
  CardList widow;
  int seat = 0;
  GameRules rules;
};

struct PlayContext {
  int seat = 0;
  CardList hand;
  Trick trick;  // the trick in progress, possibly empty
  StaticVector<Trick, 8> completedTricks;
  CardList legal;  // never empty
  int soloist = 0;
  SeatPoints points{};  // the soloist's entry includes the widow or put-back points
  GameRules rules;
  std::optional<Hands> hands;  // every seat's cards; absent for online requests

  bool isPartner(int other) const { return seat != soloist && other != soloist; }
};

class PlayerController {
 public:
  virtual ~PlayerController() = default;
  virtual Task<bool> takeWidow(WidowContext context) = 0;
  // Exactly widowSize cards taken from context.hand.
  virtual Task<CardList> discard(DiscardContext context) = 0;
  // One card of context.legal.
  virtual Task<Card> play(PlayContext context) = 0;
  // The marks of the match after each scored round; only seats that weigh
  // their choices by them listen.
  virtual void setMarks(const Marks&) {}
};

}  // namespace tolvan
