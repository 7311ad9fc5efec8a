#include "screens/multiplayer_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include "async/launch.h"
#include "core/game_settings.h"
#include "core/installation_check.h"
#include "core/multiplayer_session.h"
#include "core/qt_executor.h"
#include "core/storage.h"
#include "core/texts.h"
#include "game/saved_game.h"
#include "game/table_view.h"
#include "screens/table_chrome.h"
#include "game/tolvan.h"
#include "kit/choice_chips.h"
#include "kit/dialogs.h"
#include "kit/notice.h"
#include "net/network_driver.h"
#include "screens/fair_deal_panel.h"
#include "screens/main_menu.h"
#include "screens/multiplayer_terms.h"
#include "screens/multiplayer_widgets.h"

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

bool isDefaultName(const QString& name) {
  return name == S::forLocale(QLocale(QLocale::English)).mpDefaultName() ||
         name == S::forLocale(QLocale(QLocale::Russian, QLocale::Russia)).mpDefaultName();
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

MultiplayerPage::MultiplayerPage(QWidget* parent)
    : QWidget(parent), _narrator([this] { return _game ? _game->names() : QStringList(); }) {
  setObjectName("multiplayer");
  _makeClient();
  // Closing the app keeps the seat of a running match for a return after the restart.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { _appQuitting = true; });
  // The countdown of the seat to act goes down by the second.
  auto* tick = new QTimer(this);
  tick->setInterval(250);
  connect(tick, &QTimer::timeout, this, [this] {
    if (_game && _acting && !_closed && _presence->isVisible()) _showPresence();
  });
  tick->start();

  _aiSkill = static_cast<int>(GameSettings::instance().aiDifficulty());
  if (const auto stored = Storage::getString(keys::kMpAiSkill)) {
    bool ok = false;
    const int skill = stored->trimmed().toInt(&ok);
    // Only a strength the server knows; anything else stored is ignored.
    if (ok && skill >= 0 && skill <= 3) _aiSkill = skill;
  }
  _buildForm();
  // A stored default name is no name of the person's: it follows the language like an untouched field.
  if (const auto name = Storage::getString(keys::kMpDisplayName);
      name && !name->trimmed().isEmpty() && !isDefaultName(name->trimmed())) {
    _nameField->setText(name->trimmed());
    _nameEdited = true;
  }
  if (!_nameEdited) _nameField->setText(S::of().mpDefaultName());
  connect(&GameSettings::instance(), &GameSettings::changed, this, [this] {
    _tellTable();
    _retranslateForm();
    if (!_nameEdited) _nameField->setText(S::of().mpDefaultName());
    if (_game) {
      for (int seat = 0; seat < 3; ++seat) _game->renameSeat(seat, _localName(seat));
    }
    _queueRebuild();
  });
  rebuild();
}

MultiplayerPage::~MultiplayerPage() {
  *_alive = false;
  _shutdown();
}

void MultiplayerPage::overridePace(std::optional<TablePace> pace) {
  _paceOverride = pace;
  _tellTable();
}

void MultiplayerPage::_tellTable() {
  if (!_view) return;
  tellTable(_game.get(), *_view);
  if (_game && _paceOverride) _game->setPace(*_paceOverride);
}

// Every opening goes to the server the app is told to use at that moment.
void MultiplayerPage::_makeClient() {
  _client = std::make_unique<GameClient>(uiExecutor(), [] { return GameSettings::instance().serverUrl; });
  connect(_client.get(), &GameClient::messageArrived, this, [this](const ServerMessage& m) { _onMessage(m); });
  connect(_client.get(), &GameClient::statusChanged, this, [this](ConnStatus s) { _onStatus(s); });
  connect(_client.get(), &GameClient::silenceChanged, this, [this] { _queueRebuild(); });
}

// Closing the screen: the seat is given up and the connection closed. When
// the app itself closes mid-match the seat is kept for a return instead.
void MultiplayerPage::_shutdown() {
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
void MultiplayerPage::_keepSeat() {
  if (!_client->seatHeld() || _matchOver) return;
  SeatStore::save({QString::fromStdString(*_client->roomCode()), QString::fromStdString(*_client->sessionToken())});
  _seatKept = true;
}

void MultiplayerPage::_forgetSeat() {
  if (_seatKept) SeatStore::clear();
  _seatKept = false;
}

void MultiplayerPage::_close() {
  if (onClose) onClose();
  else if (Navigator* nav = Navigator::of(this)) nav->pop(this);
}

QString MultiplayerPage::_playerName() const {
  const QString name = _nameField->text().trimmed();
  return name.isEmpty() ? S::of().mpDefaultName() : name;
}

// Local seat i is server seat (i + mySeat) mod 3.
QString MultiplayerPage::_localName(int localSeat) const {
  const int serverSeat = (localSeat + _mySeat) % 3;
  for (const SeatDto& seat : _seats) {
    if (seat.seat != serverSeat) continue;
    if (seat.isAi) break;
    return QString::fromStdString(seat.name);
  }
  // Numbered by the server's seat, so every window calls a computer the same.
  return S::of().mpComputerName(serverSeat + 1);
}

QStringList MultiplayerPage::localNames() const { return {_localName(0), _localName(1), _localName(2)}; }

void MultiplayerPage::_notice(const QString& text) { showNotice(this, text); }

void MultiplayerPage::_queueRebuild() {
  if (_rebuildQueued) return;
  _rebuildQueued = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildQueued = false;
    rebuild();
  });
}

// ----- starting -----

Task<> MultiplayerPage::_start(MultiplayerPage* page, std::shared_ptr<bool> alive, ClientMessage message) {
  const QString name = page->_nameField->text().trimmed();
  if (!page->_nameEdited) Storage::remove(keys::kMpDisplayName);
  else if (!name.isEmpty()) Storage::putString(keys::kMpDisplayName, name);
  page->_connecting = true;
  page->rebuild();
  // The server referees every move, so a changed installation only earns the
  // person a word of warning; play goes on.
  if (InstallationCheck::instance().modified()) page->_notice(S::of().mpInstallModified());
  Task<void> connecting = page->_client->connect();
  co_await std::move(connecting);
  if (!*alive) co_return;
  if (page->_client->status() != ConnStatus::disconnected) {
    page->_client->send(message);
    co_return;
  }
  page->_connecting = false;
  page->_notice(S::of().mpErrUnreachable());
  page->rebuild();
}

void MultiplayerPage::createRoom() {
  if (_connecting) return;
  const ClientMessage message =
      CreateRoom{_playerName().toStdString(), _aiSkill, GameSettings::instance().rules()};
  launch(uiExecutor(), _start(this, _alive, message));
}

void MultiplayerPage::quickMatch() {
  if (_connecting) return;
  const ClientMessage message =
      QuickMatch{_playerName().toStdString(), _aiSkill, GameSettings::instance().rules()};
  launch(uiExecutor(), _start(this, _alive, message));
}

void MultiplayerPage::join() {
  if (_connecting) return;
  // Codes are read out in groups: spaces inside are as good as none.
  const QString code = _codeField->text().remove(QRegularExpression("\\s")).toUpper();
  if (code.isEmpty()) {
    _notice(S::of().mpEnterCode());
    return;
  }
  const ClientMessage message = JoinRoom{code.toStdString(), _playerName().toStdString()};
  launch(uiExecutor(), _start(this, _alive, message));
}

void MultiplayerPage::returnToTable(const StoredSeat& seat) {
  if (_connecting || _inRoom || _game) return;
  _client->holdSeat(seat.code.toStdString(), seat.token.toStdString());
  launch(uiExecutor(), _return(this, _alive));
}

// The client sends the rejoin itself once connected; an unreachable server
// keeps the stored seat for another try.
Task<> MultiplayerPage::_return(MultiplayerPage* page, std::shared_ptr<bool> alive) {
  page->_connecting = true;
  page->_returning = true;
  page->rebuild();
  Task<void> connecting = page->_client->connect();
  co_await std::move(connecting);
  if (!*alive || page->_client->status() == ConnStatus::connected) co_return;
  page->_client->abort();
  page->_connecting = false;
  page->_returning = false;
  page->_notice(S::of().mpErrUnreachable());
  page->rebuild();
}

void MultiplayerPage::cancelConnecting() {
  _returning = false;
  _client->abort();
  _connecting = false;
  _inRoom = false;
  rebuild();
}

void MultiplayerPage::copyCode() {
  if (_code.isEmpty()) return;
  QApplication::clipboard()->setText(_code);
  _notice(S::of().mpCodeCopied());
}

void MultiplayerPage::deal() {
  if (_inRoom && _mySeat == _hostSeat) _client->send(StartGame{});
}

// ----- what the server says -----

void MultiplayerPage::_onMessage(const ServerMessage& message) {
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
    rebuild();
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
void MultiplayerPage::_trackPresence(const ServerMessage& message) {
  if (const auto* room = std::get_if<RoomStateMsg>(&message)) {
    if (!_game) return;
    const S s = S::of();
    const QStringList news = _matchOver ? rematchOffers(_seats, room->seats, _mySeat, s)
                                        : presenceChanges(_seats, room->seats, _mySeat, s);
    if (!news.isEmpty()) _notice(news.join('\n'));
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
    if (_game) _queueRebuild();
  }
}

void MultiplayerPage::_onError(const ErrorMsg& error) {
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
    _notice(s.mpReturnEnded());
  } else if (code == ErrorCode::roomNotFound || code == ErrorCode::notInRoom) {
    const bool inGame = _game != nullptr;
    _dropToForm();
    _notice(inGame ? s.mpGameEnded() : s.mpErrRoomNotFound());
  } else if (code == ErrorCode::tableStuck) {
    _dropToForm();
    _notice(s.mpTableStuck());
  } else if (code == ErrorCode::roomFull) {
    _notice(s.mpErrRoomFull());
  } else if (code == ErrorCode::alreadyStarted) {
    _notice(s.mpErrAlreadyStarted());
  } else if (code == ErrorCode::serverFull) {
    _notice(s.mpErrServerFull());
  } else if (code == ErrorCode::rateLimited) {
    _notice(s.mpErrRateLimited());
  } else if (code == ErrorCode::badName) {
    _notice(s.mpErrBadName());
  } else if (code == ErrorCode::invalidToken) {
    // Another connection holds the seat now; the kept seat is its to use.
    _seatKept = false;
    _dropToForm();
    _notice(s.mpErrRejoin());
  } else if (code == ErrorCode::illegalMove || code == ErrorCode::notYourTurn) {
    // The server's answer to a stale or repeated move; nothing to show.
  } else {
    const std::string text = std::string(wireText(code)) + " " + error.message;
    qDebug().noquote() << "Multiplayer: " + QString::fromStdString(text);
    _notice(s.mpErrGeneric());
  }
  if (!seated) rebuild();
}

void MultiplayerPage::_onStatus(ConnStatus status) {
  if (_closed) return;
  if (!_game && !_inRoom && _connecting && status == ConnStatus::disconnected) {
    _connecting = false;
    _notice(S::of().mpErrDisconnected());
  }
  rebuild();
}

void MultiplayerPage::_enterGame(const GameRules& rules) {
  const QStringList names = localNames();
  auto onChanged = [this, alive = _alive] {
    if (*alive) _queueRebuild();
  };
  _game = Tolvan::network(_narrator, onChanged, names, rules, uiExecutor());
  _tellTable();
  auto computerName = [mySeat = _mySeat](int seat) { return S::of().mpComputerName((seat + mySeat) % 3 + 1); };
  _driver = std::make_unique<NetworkMatchDriver>(computerName, *_client, *_game, _mySeat, rules, uiExecutor());
  _driver->onPlayedForYou = [this](const CardList& cards) { _notice(S::of().mpPlayedForYou(cardsText(cards))); };
  _driver->onAnsweredForYou = [this](const NetworkMatchDriver::AnsweredForYou& answered) {
    using Kind = NetworkMatchDriver::AnsweredForYou::Kind;
    const S s = S::of();
    switch (answered.kind) {
      case Kind::take: return _notice(s.mpTimeRanOutTook());
      case Kind::refuse: return _notice(s.mpTimeRanOutRefused());
      case Kind::putBack: return _notice(s.mpTimeRanOutPutBack(cardsText(answered.cards)));
      case Kind::play: return _notice(s.mpTimeRanOutPlayed(cardsText(answered.cards)));
    }
  };
  _view->setGame(_game.get());
  _connecting = false;
  rebuild();
  // The stored local game goes first, so the root menu, told of the session, drops it.
  SavedGame::remove();
  MultiplayerSession::instance().setActive(true);
}

// The same table deals again: a fresh game object and driver on the seat
// the last match ended with.
void MultiplayerPage::_beginRematch(const GameRules& rules) {
  _dropGame();
  _matchOver = false;
  _rematchAsked = false;
  if (_endedSession) _client->holdSeat(_endedSession->first, _endedSession->second);
  _endedSession.reset();
  _enterGame(rules);
}

void MultiplayerPage::_dropGame() {
  _acting.reset();
  _catchingUp = false;
  if (_driver) {
    _driver->dispose();
    _driver.reset();
  }
  if (_game) {
    _game->abandon();
    _view->setGame(nullptr);
    _game.reset();
  }
}

void MultiplayerPage::_dropToForm() {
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
  rebuild();
}

// ----- leaving -----

void MultiplayerPage::leaveRoom() {
  if (_inRoom) _client->send(LeaveRoom{});
  _dropToForm();
}

Task<> MultiplayerPage::_confirmLeave(MultiplayerPage* page, std::shared_ptr<bool> alive) {
  const S s = S::of();
  Task<bool> asking = showAppConfirm(page, s.mpLeaveGameTitle(), s.mpLeaveGameBody(), s.mpLeaveRoom());
  const bool yes = co_await std::move(asking);
  if (yes && *alive) page->_close();
}

void MultiplayerPage::leaveGame() {
  if (!_game || !_game->result()) {
    launch(uiExecutor(), _confirmLeave(this, _alive));
    return;
  }
  _close();
}

void MultiplayerPage::playAgain() {
  // A server that never told the table's terms knows nothing of rematches either.
  if (!_matchOver || !_endedSession || !_tableSkill) return leaveGame();
  _rematchAsked = true;
  _client->send(Rematch{});
  _notice(S::of().mpRematchWaiting());
}

QString MultiplayerPage::terms() const {
  if (!_tableSkill || !_tableRules) return {};
  return termsLine(*_tableSkill, *_tableRules, S::of());
}

void MultiplayerPage::openGameMenu() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  auto* menu = new MainMenuPage(RunningGame::online);
  menu->setFairDealAction([this, alive = _alive](QWidget* context) -> Task<void> {
    // Read when asked: the verdict arrives with the reveal at the match's end.
    FairDealSummary summary;
    if (*alive) summary = {_fairDeal.commitment(), _fairDeal.verdict()};
    return showFairDeal(context, summary);
  });
  menu->setNote(terms());
  Task<QVariant> pushed = nav->push(menu, Transition::slideFromLeft);
  launch(uiExecutor(), std::move(pushed));
}

bool MultiplayerPage::handleBack() {
  if (_game) {
    openGameMenu();
    return true;
  }
  if (_inRoom) {
    leaveRoom();
    return true;
  }
  return false;
}

}  // namespace tolvan
