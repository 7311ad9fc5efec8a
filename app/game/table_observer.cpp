/*
 * Plays the engine's events out on the card table as coroutines that await their flights and
 * pauses before returning. Handlers keep copies for later events: the dealt hands name the
 * deciding jack, a refused widow is swept from its copy, and the trick in progress becomes the
 * last completed one. Pauses of default length and holds for the person end at once during a
 * replay. Banners are stored as functions, not text, so they can be worded again.
 */
#include "game/table_observer.h"

#include "async/completion.h"
#include "core/game_audio.h"
#include "rules/widow.h"

namespace tolvan {

TableObserver::TableObserver(CardTable& table, const TableNarrator& narrator, Executor& executor, Hold hold,
                             std::function<void()> dealt, RoundScored roundScored)
    : _table(table),
      _narrator(narrator),
      _executor(executor),
      _hold(std::move(hold)),
      _dealt(std::move(dealt)),
      _roundScored(std::move(roundScored)) {}

int TableObserver::_beat() const {
  if (_replaying) return 0;
  return _table.pace().beatMs;  // zero while catching up
}

// Another seat's cards wait for the person, seat 0's own for just a beat. These lambdas are
// coroutines that reach this through their closure, so the returned Hold must outlive the task it
// starts.
CardTable::Hold TableObserver::_sweepHold(int owner) {
  if (owner != 0) return [this]() -> Task<> { co_await _holdForPlayer(); };
  return [this]() -> Task<> { co_await _pause(); };
}

Task<> TableObserver::_pause(std::optional<std::int64_t> ms) {
  const std::int64_t d = ms ? *ms : _beat();
  // A zero wait returns without posting a timer, so catching up takes no detour through the
  // executor.
  if (d <= 0) co_return;
  Completion<> done(_executor);
  _executor.postAfter(d, [done]() mutable { done.complete(); });
  co_await done;
}

Task<> TableObserver::_holdForPlayer() {
  if (_replaying) co_return;
  if (!_tapsHold) {
    co_await _pause();
    co_return;
  }
  if (_hold) co_await _hold();
}

void TableObserver::_pushScores() {
  _table.setScores(_points);
  if (_shown) _shown();
}

Task<> TableObserver::onDeal(Deal deal) {
  _points = {0, 0, 0};
  _soloist.reset();
  _lastTrick.reset();
  _hands = deal.hands;
  _table.setSoloist(std::nullopt);
  _table.clearBubbles();
  _bubbleTake = {};
  _pushScores();
  co_await _table.setDeal(deal.hands, deal.widow);
  // Called only after the awaited deal is on the table, and not for a replayed one.
  if (!_replaying && _dealt) _dealt();
}

Task<> TableObserver::onWidowOwner(int owner, CardList w) {
  _widow = w;
  if (owner == 0) _table.revealWidow();
  _table.setActiveSeat(owner);
  // An online table knows only seat 0's real hand, so another owner's jack stays unnamed there.
  const bool seen = _handsKnown || owner == 0;
  const std::optional<Card> jack = seen ? Widow::decidingJack(_hands[owner]) : std::nullopt;
  _say([this, owner, jack] { return _narrator.widowOwner(owner, jack); });
  co_await _pause();
}

Task<> TableObserver::onWidowDecision(int owner, bool take, SeatPoints points) {
  if (_decided) _decided(owner);
  if (owner != 0) _bubble(owner, take);
  _say([this, owner, take] { return take ? _narrator.widowTaken(owner) : _narrator.widowRefused(owner); });
  // The owner stands as soloist whichever way it decides; onRoles may set another seat.
  _soloist = owner;
  _table.setSoloist(owner);
  if (_shown) _shown();
  if (take) {
    if (owner != 0) co_await _holdForPlayer();
    co_await _table.giveWidowTo(owner);
  } else {
    // Only a refusal brings in new points here; after a take they change in onDiscard.
    _points = points;
    _pushScores();
    const CardTable::Hold between = _sweepHold(owner);
    co_await _table.sweepToSeat(_widow, owner, between);
  }
  co_await _pause();
}

Task<> TableObserver::onDiscard(int owner, CardList cards, SeatPoints points) {
  if (_decided) _decided(owner);
  _say([this, owner] { return _narrator.discarded(owner); });
  _points = points;
  _pushScores();
  const CardTable::Hold between = _sweepHold(owner);
  co_await _table.sweepToSeat(cards, owner, between);
  _unsay();
  co_await _pause();
}

Task<> TableObserver::onRoles(int s) {
  _soloist = s;
  _table.setSoloist(s);
  if (_shown) _shown();
  _unsay();
  co_return;
}

Task<> TableObserver::onTrickStart(int leader, int trickIndex) {
  if (trickIndex == 0) {
    _table.clearBubbles();
    _bubbleTake = {};
  }
  _table.setActiveSeat(leader);
  co_return;
}

Task<> TableObserver::onCardPlayed(int seat, Card card, const Trick& trick) {
  if (_decided) _decided(seat);
  _trick = trick;
  _table.setActiveSeat(seat);
  const int size = static_cast<int>(trick.plays.size());
  // When the echo names another card, the shown one goes back and the reset sends the echoed card
  // down the normal flight below. A matching echo needs no flight, as showOwnCard already made it.
  if (_ownCardShown && *_ownCardShown != card) {
    _table.returnToHand(*_ownCardShown);
    _ownCardShown.reset();
  }
  if (_ownCardShown) {
    _ownCardShown.reset();
  } else {
    if (seat != 0) GameAudio::move(_table.pace());
    co_await _table.playToTrick(card, size - 1, seat);
  }
  // The trick already includes this card: with two plays it went to position 1, and the turn
  // passes on, from seat 2 to seat 0. After the third card onTrickWon sets the active seat.
  if (size < 3) {
    _table.setActiveSeat((seat + 1) % 3);
    co_await _pause();
  }
}

Task<> TableObserver::onTrickWon(int winner, int trickPoints, SeatPoints points) {
  _lastTrick = CompletedTrick{_trick, winner, trickPoints};
  _points = points;
  _table.setActiveSeat(winner);
  _pushScores();
  if (trickPoints > 0) {
    // A replay skips the _unsay below, so its banner only flashes and leaves no words for retell.
    if (_replaying) {
      _bannerWords = nullptr;
      _table.flashBanner(_narrator.trickWon(winner, trickPoints));
    } else {
      _say([this, winner, trickPoints] { return _narrator.trickWon(winner, trickPoints); });
    }
  }
  if (!_replaying) {
    if (_tapsHold && _tapToClear) {
      co_await _holdForPlayer();
    } else {
      // An explicit length bypasses the replay check in _beat, which is why the outer test is
      // needed.
      co_await _pause(_table.pace().trickHoldMs);
    }
    _unsay();
  }
  co_await _table.collectTrick(winner);
}

Task<> TableObserver::onRoundFinished() {
  _table.setActiveSeat(std::nullopt);
  co_return;
}

Task<> TableObserver::onRoundScored(RoundRecord record) {
  _say([this, record] { return _narrator.roundResult(record); });
  if (_roundScored) co_await _roundScored(record);
  _unsay();
}

Task<> TableObserver::showOwnCard(Card card, int position) {
  // Noted before the flight, so an echo arriving during it still finds the card.
  _ownCardShown = card;
  co_await _table.playToTrick(card, position, 0);
}

// The words run again in retell, after the handler has returned, so they must capture by value.
void TableObserver::_say(std::function<QString()> words) {
  _bannerWords = std::move(words);
  _table.setBanner(_bannerWords());
}

void TableObserver::_unsay() {
  _bannerWords = nullptr;
  _table.setBanner(std::nullopt);
}

void TableObserver::_bubble(int seat, bool take) {
  _bubbleTake[seat] = take;
  _table.showBubble(seat, take ? _narrator.takeLabel() : _narrator.refuseLabel(), !take);
}

void TableObserver::retell() {
  if (_bannerWords && _table.banner().isVisible()) _table.setBanner(_bannerWords());
  for (int seat = 0; seat < 3; ++seat) {
    if (_bubbleTake[seat] && _table.bubble(seat).isVisible()) _bubble(seat, *_bubbleTake[seat]);
  }
}

}  // namespace tolvan
