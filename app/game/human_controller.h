// The person's seat: every question goes to the game object, which shows it.
#pragma once

#include "rules/controller.h"

namespace tolvan {

class Tolvan;

class HumanController : public PlayerController {
 public:
  explicit HumanController(Tolvan& game) : _game(game) {}
  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

 private:
  Tolvan& _game;
};

}  // namespace tolvan
