#include "net/online_session.h"

#include <QCoreApplication>
#include <QDebug>

#include "async/launch.h"
#include "core/game_settings.h"
#include "core/installation_check.h"
#include "core/multiplayer_session.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "game/tolvan.h"
#include "net/network_driver.h"

namespace tolvan {

namespace {
// Seats name rows, rotate the table and pick names; a number past the three
// seats in a lobby message is the server's error, not a seat.
bool seatsInRange(const ServerMessage& message) {
  auto valid = [](int seat) { return seat >= 0 && seat < 3; };
  if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
    for (const SeatDto& seat : room->seats) {
      if (!valid(seat.seat)) return false;
    }
    return valid(room->yourSeat) && valid(room->hostSeat);
  }
  if (const auto* token = std::get_if<SessionTokenMsg>(&message)) return valid(token->seat);
  return true;
}

// "10♥", "К♠": a card in a line of text, with the court letters of the language.
QString shortCardText(Card card) {
  const bool russian = S::of().localeName().startsWith("ru");
  static const char* const kRanks[] = {"6", "J", "Q", "K", "10", "A"};
  static const char* const kRanksRu[] = {"6", "В", "Д", "К", "10", "Т"};
  static const char* const kSuits[] = {"♦", "♥", "♠", "♣"};
  const int rank = static_cast<int>(card.rank);
  return QString::fromUtf8(russian ? kRanksRu[rank] : kRanks[rank]) + QString::fromUtf8(kSuits[static_cast<int>(card.suit)]);
}

QString cardsText(const CardList& cards) {
  QStringList names;
  for (Card card : cards) names.append(shortCardText(card));
  return names.join(", ");
}
}  // namespace

OnlineSession::OnlineSession(TableNarrator& narrator) : _narrator(narrator) {
  _makeClient();
  // Closing the app keeps the seat of a running match for a return after the restart.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { _appQuitting = true; });
}

OnlineSession::~OnlineSession() {
  *_alive = false;
  shutdown();
}

// Every opening goes to the server the app is told to use at that moment.
void OnlineSession::_makeClient() {
  _client = std::make_unique<GameClient>(uiExecutor(), [] { return GameSettings::instance().serverUrl; });
  connect(_client.get(), &GameClient::messageArrived, this, [this](const ServerMessage& m) { _onMessage(m); });
  connect(_client.get(), &GameClient::statusChanged, this, [this](ConnStatus s) { _onStatus(s); });
  connect(_client.get(), &GameClient::silenceChanged, this, [this] { emit changedLater(); });
}

void OnlineSession::shutdown() {
  if (_closed) return;
  _closed = true;
  const bool keep = _appQuitting && _game && !_matchOver;
  _dropGame();
  _client->disconnect(this);
  if (_inRoom && !keep) _client->send(LeaveRoom{});
  if (!keep) _forgetSeat();
  MultiplayerSession::instance().setActive(false);
  _client->dispose();
}

// From the deal to the end of the match the seat is kept in the store.
void OnlineSession::_keepSeat() {
  if (!_client->seatHeld() || _matchOver) return;
  SeatStore::save({QString::fromStdString(*_client->roomCode()), QString::fromStdString(*_client->sessionToken())});
  _seatKept = true;
}

void OnlineSession::_forgetSeat() {
  if (_seatKept) SeatStore::clear();
  _seatKept = false;
}

QString OnlineSession::localName(int localSeat) const {
  const int serverSeat = (localSeat + _mySeat) % 3;
  for (const SeatDto& seat : _seats) {
    if (seat.seat != serverSeat) continue;
    if (seat.isAi) break;
    return QString::fromStdString(seat.name);
  }
  // Numbered by the server's seat, so every window calls a computer the same.
  return S::of().mpComputerName(serverSeat + 1);
}

QStringList OnlineSession::localNames() const { return {localName(0), localName(1), localName(2)}; }

void OnlineSession::renameSeats() {
  if (!_game) return;
  for (int seat = 0; seat < 3; ++seat) _game->renameSeat(seat, localName(seat));
}

// ----- starting -----

void OnlineSession::start(ClientMessage message) {
  if (_connecting) return;
  launch(uiExecutor(), _connectAndSend(this, _alive, std::move(message)));
}

Task<> OnlineSession::_connectAndSend(OnlineSession* session, std::shared_ptr<bool> alive, ClientMessage message) {
  session->_connecting = true;
  emit session->changed();
  // The server referees every move, so a changed installation only earns the
  // person a word of warning; play goes on.
  if (InstallationCheck::instance().modified()) emit session->notice(S::of().mpInstallModified());
  Task<void> connecting = session->_client->connect();
  co_await std::move(connecting);
  if (!*alive) co_return;
  if (session->_client->status() != ConnStatus::disconnected) {
    session->_client->send(message);
    co_return;
  }
  session->_connecting = false;
  emit session->notice(S::of().mpErrUnreachable());
  emit session->changed();
}

void OnlineSession::returnTo(const StoredSeat& seat) {
  if (_connecting || _inRoom || _game) return;
  _client->holdSeat(seat.code.toStdString(), seat.token.toStdString());
  launch(uiExecutor(), _return(this, _alive));
}

// The client sends the rejoin itself once connected; an unreachable server
// keeps the stored seat for another try.
Task<> OnlineSession::_return(OnlineSession* session, std::shared_ptr<bool> alive) {
  session->_connecting = true;
  session->_returning = true;
  emit session->changed();
  Task<void> connecting = session->_client->connect();
  co_await std::move(connecting);
  if (!*alive || session->_client->status() == ConnStatus::connected) co_return;
  session->_client->abort();
  session->_connecting = false;
  session->_returning = false;
  emit session->notice(S::of().mpErrUnreachable());
  emit session->changed();
}

void OnlineSession::cancelConnecting() {
  _returning = false;
  _client->abort();
  _connecting = false;
  _inRoom = false;
  emit changed();
}

void OnlineSession::deal() {
  if (_inRoom && _mySeat == _hostSeat) _client->send(StartGame{});
}

// ----- what the server says -----

void OnlineSession::_onMessage(const ServerMessage& message) {
  if (_closed) return;
  if (!seatsInRange(message)) {
    qDebug().noquote() << "Multiplayer: dropping a message with a seat outside 0 to 2";
    return;
  }
  _trackPresence(message);
  if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
    _inRoom = true;
    _connecting = false;
    _code = QString::fromStdString(room->code);
    _mySeat = room->yourSeat;
    _hostSeat = room->hostSeat;
    _seats = room->seats;
    if (room->aiSkill) _tableSkill = room->aiSkill;
    if (room->rules) _tableRules = room->rules;
    emit changed();
  } else if (const auto* token = std::get_if<SessionTokenMsg>(&message)) {
    _mySeat = token->seat;
    // A rejoin hands the seat a fresh token and retires the old one: the kept seat follows.
    if (_seatKept) _keepSeat();
  } else if (const auto* started = std::get_if<GameStartedMsg>(&message)) {
    _returning = false;
    if (_game && _matchOver && _rematchAsked) _beginRematch(started->rules);
    else if (!_game) _enterGame(started->rules);
    _keepSeat();
  } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
    if (std::holds_alternative<MatchFinishedEvent>(event->event)) {
      _matchOver = true;
      if (_client->seatHeld()) _endedSession.emplace(*_client->roomCode(), *_client->sessionToken());
      _client->clearSession();
      _forgetSeat();
    }
  } else if (const auto* error = std::get_if<ErrorMsg>(&message)) {
    _onError(*error);
  }
  _fairDeal.note(message, _mySeat);
  if (_driver) _driver->deliver(message);
}

// Drops, stand-ins and comebacks of the others become notices, and after a
// match their wishes for another one; the last
// "turn" names the seat to act and, from a server that gives one, its deadline.
void OnlineSession::_trackPresence(const ServerMessage& message) {
  if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
    if (!_game) return;
    const S s = S::of();
    const QStringList news = _matchOver ? rematchOffers(_seats, room->seats, _mySeat, s)
                                        : presenceChanges(_seats, room->seats, _mySeat, s);
    if (!news.isEmpty()) emit notice(news.join('\n'));
  } else if (std::holds_alternative<ResyncStartMsg>(message)) {
    _catchingUp = true;
  } else if (std::holds_alternative<ResyncEndMsg>(message)) {
    _catchingUp = false;
  } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
    if (const auto* turn = std::get_if<TurnEvent>(&event->event)) {
      Acting acting{turn->seat, turn->thinking, std::nullopt};
      // A deadline replayed while catching up is an old one.
      if (turn->deadlineMs && !_catchingUp) acting.deadlineAtMs = uiExecutor().nowMs() + *turn->deadlineMs;
      _acting = acting;
    } else {
      _acting.reset();  // the seat has acted, or the round moved on
    }
    if (_game) emit changedLater();
  }
}

void OnlineSession::_onError(const ErrorMsg& error) {
  if (_matchOver) return;
  const S s = S::of();
  const ErrorCode code = error.code;
  // Without a seat, whatever the server refused ends the attempt and the form's buttons return.
  const bool seated = _inRoom || _game;
  if (!seated) _connecting = false;
  if (_returning &&
      (code == ErrorCode::roomNotFound || code == ErrorCode::invalidToken || code == ErrorCode::notInRoom)) {
    // The stored seat is no longer there: the match went on to its end without the person.
    _returning = false;
    SeatStore::clear();
    _dropToForm();
    emit notice(s.mpReturnEnded());
  } else if (code == ErrorCode::roomNotFound || code == ErrorCode::notInRoom) {
    const bool inGame = _game != nullptr;
    _dropToForm();
    emit notice(inGame ? s.mpGameEnded() : s.mpErrRoomNotFound());
  } else if (code == ErrorCode::tableStuck) {
    _dropToForm();
    emit notice(s.mpTableStuck());
  } else if (code == ErrorCode::roomFull) {
    emit notice(s.mpErrRoomFull());
  } else if (code == ErrorCode::alreadyStarted) {
    emit notice(s.mpErrAlreadyStarted());
  } else if (code == ErrorCode::serverFull) {
    emit notice(s.mpErrServerFull());
  } else if (code == ErrorCode::rateLimited) {
    emit notice(s.mpErrRateLimited());
  } else if (code == ErrorCode::badName) {
    emit notice(s.mpErrBadName());
  } else if (code == ErrorCode::invalidToken) {
    // Another connection holds the seat now; the kept seat is its to use.
    _seatKept = false;
    _dropToForm();
    emit notice(s.mpErrRejoin());
  } else if (code == ErrorCode::illegalMove || code == ErrorCode::notYourTurn) {
    // The server's answer to a stale or repeated move; nothing to show.
  } else {
    const std::string text = std::string(wireText(code)) + " " + error.message;
    qDebug().noquote() << "Multiplayer: " + QString::fromStdString(text);
    emit notice(s.mpErrGeneric());
  }
  if (!seated) emit changed();
}

void OnlineSession::_onStatus(ConnStatus status) {
  if (_closed) return;
  if (!_game && !_inRoom && _connecting && status == ConnStatus::disconnected) {
    _connecting = false;
    emit notice(S::of().mpErrDisconnected());
  }
  emit changed();
}

// ----- the game -----

void OnlineSession::_enterGame(const GameRules& rules) {
  const QStringList names = localNames();
  auto onChanged = [this, alive = _alive] {
    if (*alive) emit changedLater();
  };
  _game = Tolvan::network(_narrator, onChanged, names, rules, uiExecutor());
  emit gameMade();
  auto computerName = [mySeat = _mySeat](int seat) { return S::of().mpComputerName((seat + mySeat) % 3 + 1); };
  _driver = std::make_unique<NetworkMatchDriver>(computerName, *_client, *_game, _mySeat, rules, uiExecutor());
  _driver->onPlayedForYou = [this](const CardList& cards) { emit notice(S::of().mpPlayedForYou(cardsText(cards))); };
  _driver->onAnsweredForYou = [this](const NetworkMatchDriver::AnsweredForYou& answered) {
    using Kind = NetworkMatchDriver::AnsweredForYou::Kind;
    const S s = S::of();
    switch (answered.kind) {
      case Kind::take: return emit notice(s.mpTimeRanOutTook());
      case Kind::refuse: return emit notice(s.mpTimeRanOutRefused());
      case Kind::putBack: return emit notice(s.mpTimeRanOutPutBack(cardsText(answered.cards)));
      case Kind::play: return emit notice(s.mpTimeRanOutPlayed(cardsText(answered.cards)));
    }
  };
  emit gameReady();
  _connecting = false;
  emit changed();
  // The stored local game goes first, so the root menu, told of the session, drops it.
  SavedGame::remove();
  MultiplayerSession::instance().setActive(true);
}

// The same table deals again: a fresh game object and driver on the seat
// the last match ended with.
void OnlineSession::_beginRematch(const GameRules& rules) {
  _dropGame();
  _matchOver = false;
  _rematchAsked = false;
  if (_endedSession) _client->holdSeat(_endedSession->first, _endedSession->second);
  _endedSession.reset();
  _enterGame(rules);
}

void OnlineSession::_dropGame() {
  _acting.reset();
  _catchingUp = false;
  if (_driver) {
    _driver->dispose();
    _driver.reset();
  }
  if (_game) {
    _game->abandon();
    emit gameGoing();
    _game.reset();
  }
}

void OnlineSession::_dropToForm() {
  _dropGame();
  _client->abort();
  _forgetSeat();
  _connecting = false;
  _inRoom = false;
  _matchOver = false;
  _rematchAsked = false;
  _endedSession.reset();
  _tableSkill.reset();
  _tableRules.reset();
  _code.clear();
  _seats.clear();
  emit changed();
}

// ----- leaving -----

void OnlineSession::leaveRoom() {
  if (_inRoom) _client->send(LeaveRoom{});
  _dropToForm();
}

bool OnlineSession::playAgain() {
  // A server that never told the table's terms knows nothing of rematches either.
  if (!_matchOver || !_endedSession || !_tableSkill) return false;
  _rematchAsked = true;
  _client->send(Rematch{});
  emit notice(S::of().mpRematchWaiting());
  return true;
}

}  // namespace tolvan
