/*
 * Passes the three decisions on to the game's questions and returns each awaited answer unchanged.
 */
#include "game/human_controller.h"

#include "game/tolvan.h"

namespace tolvan {

// The context is held by value, so it outlives the wait for an answer.
Task<bool> HumanController::takeWidow(WidowContext context) { co_return co_await _game.askTakeWidow(context); }
Task<CardList> HumanController::discard(DiscardContext context) { co_return co_await _game.askDiscard(context); }
Task<Card> HumanController::play(PlayContext context) { co_return co_await _game.askPlay(context); }

}  // namespace tolvan
