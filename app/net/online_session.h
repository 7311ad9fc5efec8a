// OnlineSession: online play without its widgets. It owns the connection to
// the server for the screen's whole life, routes the server's messages,
// keeps the table's state (the code, the seats, who is to act, the table's
// terms, the match's fair-deal log), keeps the seat of a running match in
// the seat store, and hosts the game object and the network match driver
// while a game runs. What it has to say to the person comes out as notices;
// the screen that draws it listens to its signals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QStringList>

#include "async/task.h"
#include "net/fair_deal_check.h"
#include "net/game_client.h"
#include "net/presence.h"
#include "net/seat_store.h"

namespace tolvan {

class NetworkMatchDriver;
class TableNarrator;
class Tolvan;

class OnlineSession : public QObject {
  Q_OBJECT
 public:
  // The game object of an online match tells its banners through narrator.
  explicit OnlineSession(TableNarrator& narrator);
  ~OnlineSession() override;

  // Connects, then sends message (an opening, a quick match or a join).
  void start(ClientMessage message);
  // Takes back a seat kept over a restart; a refusal ends it with a notice.
  void returnTo(const StoredSeat& seat);
  void cancelConnecting();
  void deal();
  void leaveRoom();
  // Asks the table for another match with the same people; false when this
  // table cannot give one (the match is not over, or its server never told
  // its terms).
  bool playAgain();
  // Gives every seat of a running game its local name again (a new language).
  void renameSeats();
  // Closing: the seat is given up and the connection closed. When the app
  // itself closes mid-match the seat is kept for a return instead.
  void shutdown();

  GameClient& client() { return *_client; }
  const GameClient& client() const { return *_client; }
  Tolvan* game() const { return _game.get(); }
  NetworkMatchDriver* driver() const { return _driver.get(); }
  bool closed() const { return _closed; }
  bool connecting() const { return _connecting; }
  bool inRoom() const { return _inRoom; }
  bool matchOver() const { return _matchOver; }
  bool rematchAsked() const { return _rematchAsked; }
  const QString& code() const { return _code; }
  int mySeat() const { return _mySeat; }
  int hostSeat() const { return _hostSeat; }
  const std::vector<SeatDto>& seats() const { return _seats; }
  const std::optional<Acting>& acting() const { return _acting; }
  // The table's strength and rules as its server told them, if it did.
  const std::optional<int>& tableSkill() const { return _tableSkill; }
  const std::optional<GameRules>& tableRules() const { return _tableRules; }
  const FairDealLog& fairDeal() const { return _fairDeal; }
  // Local seat i is server seat (i + mySeat) mod 3.
  QString localName(int localSeat) const;
  QStringList localNames() const;

 signals:
  // The state changed: draw it now.
  void changed();
  // The state changed where drawing at once would come too early: draw it
  // at the next turn of the event loop.
  void changedLater();
  void notice(const QString& text);
  // The game object of a new match exists (its driver not yet).
  void gameMade();
  // The game and its driver are ready to be shown.
  void gameReady();
  // The game is about to go.
  void gameGoing();

 private:
  static Task<> _connectAndSend(OnlineSession* session, std::shared_ptr<bool> alive, ClientMessage message);
  static Task<> _return(OnlineSession* session, std::shared_ptr<bool> alive);
  void _makeClient();
  void _keepSeat();
  void _forgetSeat();
  void _onMessage(const ServerMessage& message);
  void _onStatus(ConnStatus status);
  void _onError(const ErrorMsg& error);
  void _trackPresence(const ServerMessage& message);
  void _enterGame(const GameRules& rules);
  void _beginRematch(const GameRules& rules);
  void _dropGame();
  void _dropToForm();

  TableNarrator& _narrator;
  std::unique_ptr<GameClient> _client;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  bool _connecting = false;
  bool _inRoom = false;
  QString _code;
  int _mySeat = 0;
  int _hostSeat = 0;
  std::vector<SeatDto> _seats;
  FairDealLog _fairDeal;
  std::unique_ptr<Tolvan> _game;
  std::unique_ptr<NetworkMatchDriver> _driver;
  bool _matchOver = false;
  bool _closed = false;
  bool _returning = false;  // taking back a stored seat, not yet at its table
  bool _appQuitting = false;
  bool _seatKept = false;  // this session's seat is the one in the store
  std::optional<Acting> _acting;
  std::optional<int> _tableSkill;
  std::optional<GameRules> _tableRules;
  bool _rematchAsked = false;
  // The seat of the match that just ended, for a rematch at the same table.
  std::optional<std::pair<std::string, std::string>> _endedSession;
  bool _catchingUp = false;
};

}  // namespace tolvan
