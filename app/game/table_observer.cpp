#include "game/table_observer.h"

#include "async/completion.h"
#include "core/game_audio.h"
#include "core/game_settings.h"
#include "rules/widow.h"

namespace tolvan {

namespace {
int cardPoints(const CardList& cards) {
  int sum = 0;
  for (Card c : cards) sum += c.points();
  return sum;
}
}  // namespace

TableObserver::TableObserver(CardTable& table, const TableNarrator& narrator, Executor& executor, Hold hold,
                             std::function<void()> dealt, RoundScored roundScored)
    : _table(table),
      _narrator(narrator),
      _executor(executor),
      _hold(std::move(hold)),
      _dealt(std::move(dealt)),
      _roundScored(std::move(roundScored)) {}

int TableObserver::_beat() const {
  if (replaying) return 0;
  return _table.pace().beatMs;  // zero while catching up
}

CardTable::Hold TableObserver::_sweepHold(int owner) {
  if (owner != 0) return [this]() -> Task<> { co_await _holdForPlayer(); };
  return [this]() -> Task<> { co_await _pause(); };
}

Task<> TableObserver::_pause(std::optional<std::int64_t> ms) {
  const std::int64_t d = ms ? *ms : _beat();
  if (d <= 0) co_return;
  Completion<> done(_executor);
  _executor.postAfter(d, [done]() mutable { done.complete(); });
  co_await done;
}

Task<> TableObserver::_holdForPlayer() {
  if (replaying || !_hold) co_return;
  co_await _hold();
}

void TableObserver::_pushScores() {
  _table.setScores(points);
  if (shown) shown();
}

Task<> TableObserver::onDeal(Deal deal) {
  points = {0, 0, 0};
  soloist.reset();
  lastTrick.reset();
  _hands = deal.hands;
  _table.setSoloist(std::nullopt);
  _table.clearBubbles();
  _pushScores();
  co_await _table.setDeal(deal.hands, deal.widow);
  if (!replaying && _dealt) _dealt();
}

Task<> TableObserver::onWidowOwner(int owner, CardList w) {
  widow = w;
  if (owner == 0) _table.revealWidow();
  _table.setActiveSeat(owner);
  const bool seen = handsKnown || owner == 0;
  const std::optional<Card> jack = seen ? Widow::decidingJack(_hands[owner]) : std::nullopt;
  _table.setBanner(_narrator.widowOwner(owner, jack));
  co_await _pause();
}

Task<> TableObserver::onWidowDecision(int owner, bool take) {
  if (owner != 0) _table.showBubble(owner, take ? _narrator.takeLabel() : _narrator.refuseLabel(), !take);
  _table.setBanner(take ? _narrator.widowTaken(owner) : _narrator.widowRefused(owner));
  soloist = owner;
  _table.setSoloist(owner);
  if (shown) shown();
  if (take) {
    if (owner != 0) co_await _holdForPlayer();
    co_await _table.giveWidowTo(owner);
  } else {
    points[owner] += widowPointsOverride ? *widowPointsOverride : cardPoints(widow);
    widowPointsOverride.reset();
    _pushScores();
    const CardTable::Hold between = _sweepHold(owner);
    co_await _table.sweepToSeat(widow, owner, between);
  }
  co_await _pause();
}

Task<> TableObserver::onDiscard(int owner, CardList cards) {
  _table.setBanner(_narrator.discarded(owner));
  points[owner] += discardPointsOverride ? *discardPointsOverride : cardPoints(cards);
  discardPointsOverride.reset();
  _pushScores();
  const CardTable::Hold between = _sweepHold(owner);
  co_await _table.sweepToSeat(cards, owner, between);
  _table.setBanner(std::nullopt);
  co_await _pause();
}

Task<> TableObserver::onRoles(int s) {
  soloist = s;
  _table.setSoloist(s);
  if (shown) shown();
  _table.setBanner(std::nullopt);
  co_return;
}

Task<> TableObserver::onTrickStart(int leader, int trickIndex) {
  if (trickIndex == 0) _table.clearBubbles();
  _table.setActiveSeat(leader);
  co_return;
}

Task<> TableObserver::onCardPlayed(int seat, Card card, const Trick& trick) {
  _trick = trick;
  _table.setActiveSeat(seat);
  const int size = static_cast<int>(trick.plays.size());
  if (ownCardShown && *ownCardShown == card) {
    ownCardShown.reset();
  } else {
    if (seat != 0) GameAudio::move(_table.pace());
    co_await _table.playToTrick(card, size - 1, seat);
  }
  if (size < 3) {
    _table.setActiveSeat((seat + 1) % 3);
    co_await _pause();
  }
}

Task<> TableObserver::onTrickWon(int winner, int trickPoints) {
  lastTrick = CompletedTrick{_trick, winner, trickPoints};
  points[winner] += trickPoints;
  _table.setActiveSeat(winner);
  _pushScores();
  if (trickPoints > 0) {
    const QString text = _narrator.trickWon(winner, trickPoints);
    if (replaying) {
      _table.flashBanner(text);
    } else {
      _table.setBanner(text);
    }
  }
  if (!replaying) {
    if (GameSettings::instance().tapToClear()) {
      co_await _holdForPlayer();
    } else {
      co_await _pause(_table.pace().trickHoldMs);
    }
    _table.setBanner(std::nullopt);
  }
  co_await _table.collectTrick(winner);
}

Task<> TableObserver::onRoundFinished() {
  _table.setActiveSeat(std::nullopt);
  co_return;
}

Task<> TableObserver::onRoundScored(RoundRecord record) {
  _table.setBanner(_narrator.roundResult(record));
  if (_roundScored) co_await _roundScored(record);
  _table.setBanner(std::nullopt);
}

Task<> TableObserver::showOwnCard(Card card, int position) {
  ownCardShown = card;
  co_await _table.playToTrick(card, position, 0);
}

}  // namespace tolvan
