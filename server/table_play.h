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
  Task<> onWidowDecision(int owner, bool take) override;
  Task<> onDiscard(int owner, CardList cards) override;
  Task<> onRoles(int soloist) override;
  Task<> onTrickStart(int leader, int trickIndex) override;
  Task<> onCardPlayed(int seat, Card card, const Trick& trick) override;
  Task<> onTrickWon(int winner, int points) override;
  Task<> onRoundFinished() override;
  Task<> onRoundScored(RoundRecord record) override;

 private:
  Table& _table;
  int _soloist = 0;
  bool _take = false;
  std::vector<int> _points = {0, 0, 0};
  int _widowPoints = 0;
  bool _scored = false;  // the match engine's closing onRoundFinished follows a scored round
};

}  // namespace tolvan::server
