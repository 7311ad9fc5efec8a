// Random rounds for training data, dealt and played with the engine's own
// deal and legal play. The soloist takes the widow three times in four and
// puts back either its highest-scoring plain cards or a random three.
#pragma once

#include "neural/search_state.h"
#include "rules/controller.h"
#include "rules/rng.h"

namespace tolvan::train {

struct RoundStart {
  Hands hands;  // after the widow and the put-back
  int soloist = 0;
  bool taken = false;
  CardList dealt;    // the soloist's dealt cards
  CardList widow;
  CardList putBack;  // the cards out of play: the put-back, or the widow when refused
  SeatPoints points{};
  int leader = 0;
};

RoundStart randomRoundStart(PascalRandom& random);

// A start with a chosen widow decision and put-back for the soloist.
RoundStart roundStartWith(const Hands& dealtHands, const CardList& widow, bool take, const CardList& putBack);

// A played position: the state and every completed trick so far.
struct Position {
  SearchState state;
  StaticVector<Trick, 8> completed;

  void play(int seat, Card card);
  // The context the player to move would be asked with.
  PlayContext context() const;
};

Position startPosition(const RoundStart& start);

}  // namespace tolvan::train
