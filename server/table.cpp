// The lobby side of a table: seating, leaving, dropping and coming back, the
// host's deal, and the timers that end a table nobody is at.
#include "table.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "server_log.h"
#include "table_play.h"

namespace tolvan::server {

Table::Table(Executor& executor, const ServerSettings& settings, SeatFactory factory, TableOptions options,
             ClosedFn onClosed, DealGate mayDeal)
    : _executor(executor),
      _settings(settings),
      _factory(std::move(factory)),
      _options(std::move(options)),
      _onClosed(std::move(onClosed)),
      _mayDeal(std::move(mayDeal)) {
  logLine("table " + _options.code + " opened" + (_options.quick ? " (quick match)" : ""));
}

Table::~Table() = default;

bool Table::hasFreeSeat() const {
  if (_started) return false;
  for (const Seat& s : _seats) {
    if (!s.person) return true;
  }
  return false;
}

int Table::computerSeats() const {
  int n = 0;
  for (int i = 0; i < 3; ++i) n += _computerPlays(i);
  return n;
}

int Table::awaySeats() const {
  int n = 0;
  for (const Seat& s : _seats) n += s.person && s.away;
  return n;
}

int Table::connectedPeople() const {
  int n = 0;
  for (const Seat& s : _seats) n += s.peer != nullptr;
  return n;
}

// A connection holds one seat at most: the lobby leaves the old seat before
// it seats, and a rejoin moves the seat off any other connection.
int Table::_seatOf(const Peer& peer) const {
  int seat = -1;
  for (int i = 0; i < 3; ++i) {
    if (_seats[i].peer != &peer) continue;
    assert(seat < 0 && "a connection holds two seats");
    seat = i;
  }
  return seat;
}

void Table::_send(int seat, const ServerMessage& message) {
  if (Peer* p = _seats[seat].peer) p->send(encode(message));
}

void Table::_sendError(Peer& peer, ErrorCode code, const std::string& message) {
  peer.send(encode(ErrorMsg{code, message}));
}

void Table::_sendRoomState() {
  RoomStateMsg state{_options.code, {}, _hostSeat, 0, _started, _options.aiSkill, _options.rules};
  const std::int64_t now = _executor.nowMs();
  for (int i = 0; i < 3; ++i) {
    const Seat& s = _seats[i];
    SeatDto dto{i, s.name, _computerPlays(i), s.peer != nullptr};
    if (_started && !_finished && s.person && !s.peer && !s.away) dto.takeoverMs = std::max<std::int64_t>(0, s.graceUntil - now);
    if (_finished && s.person) dto.rematch = s.rematch;
    state.seats.push_back(std::move(dto));
  }
  for (int i = 0; i < 3; ++i) {
    if (!_seats[i].peer) continue;
    state.yourSeat = i;
    _send(i, state);
  }
}

namespace {
bool sameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}
}  // namespace

// Two people of one name at a table would be told apart by nothing: the later
// one gets " (2)", " (3)", … after theirs.
std::string Table::_distinctName(const std::string& name) const {
  auto taken = [this](const std::string& candidate) {
    for (const Seat& s : _seats) {
      if (s.person && sameName(s.name, candidate)) return true;
    }
    return false;
  };
  std::string candidate = name;
  for (int n = 2; taken(candidate); ++n) candidate = name + " (" + std::to_string(n) + ")";
  return candidate;
}

int Table::seatPerson(Peer& peer, const std::string& name) {
  int seat = 0;
  while (_seats[seat].person) ++seat;
  Seat& s = _seats[seat];
  const std::string token = newToken();
  s.name = _distinctName(name);
  s.person = true;
  s.away = false;
  s.peer = &peer;
  s.tokenHash = hashToken(token);
  _idleTimer.cancel();
  if (!_seats[_hostSeat].person) _hostSeat = seat;
  _send(seat, SessionTokenMsg{token, seat});
  _sendRoomState();
  if (_options.quick && !hasFreeSeat()) _beginMatch();
  return seat;
}

void Table::_freeSeat(int seat) {
  Seat& s = _seats[seat];
  s.grace.cancel();
  s = Seat{};
  if (seat == _hostSeat) {
    for (int i = 0; i < 3; ++i) {
      if (_seats[i].person) {
        _hostSeat = i;
        break;
      }
    }
  }
}

// The computer plays the seat from now on, starting with a question that may
// already wait for the person.
void Table::_goAway(int seat) {
  Seat& s = _seats[seat];
  s.away = true;
  s.grace.cancel();
  if (s.pending && !s.pending->takeover) _startTakeOver(seat);
}

// Before the deal a seat whose person has gone is free again; a table its
// host left, or with nobody left, closes. After the deal the computer plays
// the seat (its token stays valid), and a table with no person left closes.
void Table::_personGone(int seat) {
  auto self = shared_from_this();
  if (!_started) {
    if (seat == _hostSeat && !_options.quick) {
      return close("the host left", ErrorCode::roomNotFound, "The host left and the table was closed");
    }
    _freeSeat(seat);
    bool anyone = false;
    for (const Seat& s : _seats) anyone |= s.person;
    if (!anyone) return close("left empty");
  } else {
    _goAway(seat);
    if (!_anyPersonLeft()) return close("no person left");
  }
  _sendRoomState();
}

// Someone still plays here, or may come back within the grace period.
bool Table::_anyPersonLeft() const {
  for (const Seat& s : _seats) {
    if (s.person && (s.peer || !s.away)) return true;
  }
  return false;
}

void Table::leave(Peer& peer) {
  const int seat = _seatOf(peer);
  if (seat < 0) return;
  auto self = shared_from_this();
  _seats[seat].peer = nullptr;
  _personGone(seat);
  if (!_closing) _checkIdle();
  _maybeRematch();
}

void Table::drop(Peer& peer) {
  const int seat = _seatOf(peer);
  if (seat < 0) return;
  auto self = shared_from_this();
  Seat& s = _seats[seat];
  s.peer = nullptr;
  logLine("table " + _options.code + ": player at seat " + std::to_string(seat) + " dropped");
  // Nobody waits at a table that never dealt: it is not kept for a comeback.
  if (!_started && connectedPeople() == 0) return close("left empty before the deal");
  std::weak_ptr<Table> weak = self;
  s.graceUntil = _executor.nowMs() + _settings.graceMs;
  s.grace = _executor.postAfter(_settings.graceMs, [weak, seat] {
    auto table = weak.lock();
    if (!table || table->_closing || table->_seats[seat].peer) return;
    table->_personGone(seat);
  });
  _sendRoomState();
  _checkIdle();
  _maybeRematch();
}

std::optional<int> Table::seatOfToken(const std::string& token) const {
  const TokenHash hash = hashToken(token);
  for (int i = 0; i < 3; ++i) {
    if (_seats[i].person && sameHash(_seats[i].tokenHash, hash)) return i;
  }
  return std::nullopt;
}

Peer* Table::rejoin(Peer& peer, int seat) {
  assert(_seatOf(peer) < 0 || _seatOf(peer) == seat);
  Peer* displaced = nullptr;
  Seat& s = _seats[seat];
  if (s.peer && s.peer != &peer) displaced = s.peer;
  // A token takes the seat back once: the connection that holds the seat now
  // gets a fresh one, first of all, and the one it came with is retired.
  const std::string token = newToken();
  s.tokenHash = hashToken(token);
  s.peer = &peer;
  _send(seat, SessionTokenMsg{token, seat});
  s.away = false;
  s.timeouts = 0;
  s.grace.cancel();
  _idleTimer.cancel();
  logLine("table " + _options.code + ": player at seat " + std::to_string(seat) + " rejoined");
  // A computer already answering for the seat stands down: the question is
  // the person's again, on a fresh clock.
  const bool clockRestarted = s.pending && s.pending->takeover;
  if (clockRestarted) {
    s.pending->takeover = 0;
    _armTurnClock(seat, _settings.turnMs);
  }
  _sendRoomState();
  if (_started && _engine) {
    _send(seat, GameStartedMsg{_options.rules, _commitment});
    // A long match's records take several frames; none may pass the limit.
    const Marks& marks = _engine->marks();
    for (const ServerMessage& piece : resyncFrames({marks.begin(), marks.end()}, _engine->records())) {
      _send(seat, piece);
    }
    for (const std::string& frame : s.roundLog) peer.send(frame);
    _send(seat, ResyncEndMsg{});
    if (s.pending) _send(seat, DecisionRequestMsg{s.pending->request});
    // Every person can check the deals of a match that ended while away.
    if (_finished) _send(seat, SeedRevealMsg{_seed, _secret});
    // Everyone's countdown starts again with the question back in the person's hands.
    if (clockRestarted) {
      _emitAll(TurnEvent{seat, false, _settings.turnMs});
    } else if (s.pending && !s.pending->takeover) {
      // The clock ran on while the person was gone: their window counts down
      // what is left of it, not the turn the catch-up replayed.
      const std::int64_t left = std::max<std::int64_t>(0, s.turnClockUntil - _executor.nowMs());
      _send(seat, GameEventMsg{TurnEvent{seat, false, left}});
    }
  }
  return displaced;
}

void Table::start(Peer& peer) {
  const int seat = _seatOf(peer);
  if (seat != _hostSeat) return _sendError(peer, ErrorCode::notHost, "Only the host deals");
  if (_started) {
    // A quick table deals itself once full; its host's own "deal" may cross that.
    if (_options.quick) return;
    return _sendError(peer, ErrorCode::alreadyStarted, "The game has already begun");
  }
  if (const auto refusal = _mayDeal ? _mayDeal(*this) : std::nullopt) {
    logLine("table " + _options.code + ": no deal, " + *refusal);
    return _sendError(peer, ErrorCode::serverFull, *refusal);
  }
  _beginMatch();
}

void Table::rematch(Peer& peer) {
  const int seat = _seatOf(peer);
  if (seat < 0) return _sendError(peer, ErrorCode::notInRoom, "You have no seat at a table");
  if (!_finished) return _sendError(peer, ErrorCode::notFinished, "The match is still being played");
  _seats[seat].rematch = true;
  logLine("table " + _options.code + ": seat " + std::to_string(seat) + " wants a rematch");
  _sendRoomState();
  _maybeRematch();
}

// Everyone still connected wants another match: the seats of people who went
// go to the computer, and the table deals again on its own terms.
void Table::_maybeRematch() {
  if (!_finished || _closing) return;
  bool anyone = false;
  for (const Seat& s : _seats) {
    if (s.person && s.peer && !s.rematch) return;
    anyone |= s.person && s.peer != nullptr;
  }
  if (!anyone) return;
  for (int i = 0; i < 3; ++i) {
    if (_seats[i].person && !_seats[i].peer) _freeSeat(i);
  }
  if (const auto refusal = _mayDeal ? _mayDeal(*this) : std::nullopt) {
    // Asked again once the server has room; the finished match stays as it is.
    logLine("table " + _options.code + ": no rematch, " + *refusal);
    for (Seat& s : _seats) {
      s.rematch = false;
      if (s.peer) _sendError(*s.peer, ErrorCode::serverFull, *refusal);
    }
    _sendRoomState();
    return;
  }
  for (Seat& s : _seats) {
    s.rematch = false;
    s.away = false;
    s.timeouts = 0;
    s.turnClock.cancel();
    s.pending.reset();
    s.roundLog.clear();
  }
  _idleTimer.cancel();
  _started = false;
  _finished = false;
  if (_options.counters) ++_options.counters->rematches;
  logLine("table " + _options.code + ": rematch");
  _beginMatch();
}

void Table::_checkIdle() {
  if (connectedPeople() > 0 || _closing) return;
  _idleTimer.cancel();
  std::weak_ptr<Table> weak = shared_from_this();
  _idleTimer = _executor.postAfter(_settings.idleMs, [weak] {
    if (auto table = weak.lock(); table && table->connectedPeople() == 0) table->close("idle");
  });
}

void Table::close(const char* reason, std::optional<ErrorCode> errorCode, const std::string& errorText) {
  if (_closing) return;
  auto self = shared_from_this();
  _closing = true;
  _idleTimer.cancel();
  _stuckTimer.cancel();
  if (_started && !_finished) _logMasterCards();
  logLine("table " + _options.code + " closed: " + reason);
  std::vector<Peer*> peers;
  for (Seat& s : _seats) {
    s.grace.cancel();
    s.turnClock.cancel();
    if (s.peer) {
      if (errorCode) _sendError(*s.peer, *errorCode, errorText);
      peers.push_back(s.peer);
      s.peer = nullptr;
    }
    // Every question still open fails, the computer's too: the match unwinds
    // and nothing keeps the table alive.
    if (s.pending) {
      Completion<Decision> done = s.pending->done;
      s.pending.reset();
      done.fail(TableClosed{});
    }
  }
  _onClosed(_options.code, peers);
}

}  // namespace tolvan::server
