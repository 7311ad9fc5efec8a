/*
 * Gives each observer event a coroutine body that finishes at once, so a derived observer
 * overrides only the events it needs.
 */
#include "rules/observer.h"

#include "rules/match_engine.h"

namespace tolvan {

Task<> GameObserver::onDeal(Deal) { co_return; }
Task<> GameObserver::onWidowOwner(int, CardList) { co_return; }
Task<> GameObserver::onWidowDecision(int, bool, SeatPoints) { co_return; }
Task<> GameObserver::onDiscard(int, CardList, SeatPoints) { co_return; }
Task<> GameObserver::onRoles(int) { co_return; }
Task<> GameObserver::onTrickStart(int, int) { co_return; }
Task<> GameObserver::onCardPlayed(int, Card, const Trick&) { co_return; }
Task<> GameObserver::onTrickWon(int, int, SeatPoints) { co_return; }
Task<> GameObserver::onRoundFinished() { co_return; }
// Takes the record by value, so RoundRecord must be complete here; observer.h only declares it.
Task<> GameObserver::onRoundScored(RoundRecord) { co_return; }

}  // namespace tolvan
