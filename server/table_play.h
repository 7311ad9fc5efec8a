// The engine side of a table: the seats the match engine asks and the
// observer that turns the engine's calls into each seat's own events.
#pragma once

#include "table.h"

namespace tolvan::server {

class Table::SeatController : public PlayerController {
 public:
  SeatController(Table& table, int seat) : _table(table), _seat(seat) {}
  Task<bool> takeWidow(WidowContext context) override;
  Task<CardList> discard(DiscardContext context) override;
  Task<Card> play(PlayContext context) override;

 private:
  Table& _table;
  int _seat;
};

class Table::Feed : public GameObserver {
 public:
  explicit Feed(Table& table) : _table(table) {}
  Task<> onDeal(Deal deal) override;
  Task<> onWidowOwner(int owner, CardList widow) override;
  Task<> onWidowDecision(int owner, bool take, SeatPoints points) override;
  Task<> onDiscard(int owner, CardList cards, SeatPoints points) override;
  Task<> onRoles(int soloist) override;
  Task<> onTrickStart(int leader, int trickIndex) override;
  Task<> onCardPlayed(int seat, Card card, const Trick& trick) override;
  Task<> onTrickWon(int winner, int trickPoints, SeatPoints points) override;
  Task<> onRoundFinished() override;
  Task<> onRoundScored(RoundRecord record) override;

  // The put-back's card points, which only the soloist may know before the
  // round's result: 0 until the put-back and in a round without one.
  int hiddenPoints() const { return _putBackPoints; }
  int soloist() const { return _soloist; }

 private:
  Table& _table;
  int _soloist = 0;
  bool _take = false;
  SeatPoints _points{};  // as the last event carried them
  int _widowPoints = 0;
  int _putBackPoints = 0;
  bool _scored = false;  // the match engine's closing onRoundFinished follows a scored round
};

}  // namespace tolvan::server
