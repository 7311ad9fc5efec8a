/*
 * Routes each client message to opening, joining, rejoining or quick matching, and hands the rest
 * to the table where the peer sits. _tables holds the tables by code and _members maps a peer to a
 * code, so finding a peer's table takes two lookups. Opening a table, and searching for one
 * through a shared directory, run as tasks that may wait; after the wait a task must ask
 * _stillHere before it touches the peer again. A table reports its end through _onClosed, which
 * clears its offer, code, memberships and entry.
 */
#include "lobby.h"

#include <cctype>

#include "ai/ai_difficulty.h"
#include "server_log.h"

namespace tolvan::server {

// Codes are read out and typed in groups: spaces anywhere in them are dropped.
std::string normalizeCode(const std::string& code) {
  std::string out;
  for (const char c : code) {
    // The casts matter: isspace and toupper are undefined for a negative char, which a byte above
    // 127 can be. "ab c1" becomes "ABC1".
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool playableRules(const GameRules& rules) { return rules.cardsPerHand == 7 && rules.widowSize == 3; }

// With no directory passed in, _directory points at the lobby's own one. This relies on
// _ownDirectory being declared before _directory, since members are initialised in declaration
// order.
Lobby::Lobby(Executor& executor, ServerSettings settings, SeatFactory factory, RoomDirectory* directory)
    : _executor(executor),
      _settings(std::move(settings)),
      _factory(std::move(factory)),
      _ownDirectory(directory ? nullptr : std::make_unique<InMemoryDirectory>(executor)),
      _directory(directory ? directory : _ownDirectory.get()) {}

Lobby::~Lobby() {
  // The loop walks a copy because _onClosed erases from _tables, which would invalidate the
  // iterator. The copied pointers also keep each table alive through its own close.
  auto tables = _tables;
  for (auto& [code, table] : tables) table->close("server stopping");
}

// The match is exact, so typed codes must go through normalizeCode first. The returned shared_ptr
// keeps the table alive even if the lobby erases it during the caller's work.
std::shared_ptr<Table> Lobby::tableByCode(const std::string& code) const {
  const auto it = _tables.find(code);
  return it == _tables.end() ? nullptr : it->second;
}

std::shared_ptr<Table> Lobby::_tableOf(Peer& peer) const {
  const auto it = _members.find(&peer);
  return it == _members.end() ? nullptr : tableByCode(it->second);
}

namespace {
void sendError(Peer& peer, ErrorCode code, const std::string& message) {
  peer.send(encode(ErrorMsg{code, message}));
}
}  // namespace

// On a bad name the peer has already been sent its error, so callers just stop when the result is
// empty.
std::optional<std::string> Lobby::_checkName(Peer& peer, const std::string& name) {
  auto clean = cleanName(name, _settings.maxNameChars);
  if (!clean) {
    sendError(peer, ErrorCode::badName,
              "A name is 1 to " + std::to_string(_settings.maxNameChars) + " printable characters");
  }
  return clean;
}

bool Lobby::_checkSkillAndRules(Peer& peer, int aiSkill, const GameRules& rules) {
  if (aiSkill < 0 || aiSkill > 3) {
    sendError(peer, ErrorCode::badRequest, "The computer strength is 0 to 3");
    return false;
  }
  if (!playableRules(rules)) {
    sendError(peer, ErrorCode::badRules, "Tables deal seven cards a seat and a widow of three");
    return false;
  }
  return true;
}

// The first four requests need no seat. Anything else is refused unless the peer has a table, and
// types not named here go to the table as answers.
void Lobby::handle(Peer& peer, const ClientMessage& message) {
  if (const auto* m = std::get_if<CreateRoom>(&message)) {
    const auto name = _checkName(peer, m->name);
    if (name && _checkSkillAndRules(peer, m->aiSkill, m->rules)) _create(peer, *name, m->aiSkill, m->rules, false);
  } else if (const auto* m = std::get_if<JoinRoom>(&message)) {
    _join(peer, *m);
  } else if (const auto* m = std::get_if<Rejoin>(&message)) {
    _rejoin(peer, *m);
  } else if (const auto* m = std::get_if<QuickMatch>(&message)) {
    _quickMatch(peer, *m);
  } else {
    auto table = _tableOf(peer);
    if (!table) return sendError(peer, ErrorCode::notInRoom, "You have no seat at a table");
    if (std::holds_alternative<StartGame>(message)) {
      table->start(peer);
    } else if (std::holds_alternative<Rematch>(message)) {
      table->rematch(peer);
    } else if (std::holds_alternative<LeaveRoom>(message)) {
      // The membership goes before the table hears of it, so nothing that happens during leave
      // still finds the peer seated. The local shared_ptr keeps the table valid for _syncQuick.
      _members.erase(&peer);
      table->leave(peer);
      _syncQuick(table);
    } else {
      table->answer(peer, message);
    }
  }
}

bool Lobby::answersOpenRequest(Peer& peer, const ClientMessage& message) const {
  auto table = _tableOf(peer);
  return table && table->answersOpenRequest(peer, message);
}

void Lobby::_leaveCurrent(Peer& peer) {
  if (auto table = _tableOf(peer)) {
    _members.erase(&peer);
    table->leave(peer);
    _syncQuick(table);
  }
}

// One connection or one address may not fill the server: tables they opened
// and have not finished are counted, and openings from an address are paced.
bool Lobby::_mayOpen(Peer& peer, std::uint64_t connection) {
  const std::string address = peer.describe();
  std::size_t byConnection = 0;
  std::size_t byAddress = 0;
  for (const auto& [code, table] : _tables) {
    if (table->finished()) continue;
    // Each comparison adds 0 or 1. A table can count towards both totals, and it counts for its
    // opener even after that peer has left it.
    byConnection += table->options().openerId == connection;
    byAddress += table->options().openerAddress == address;
  }
  // Reaching a limit already refuses: with a limit of 3, three unfinished tables block the fourth.
  // This comes before the pacing below, so a refusal here does not draw on the address's
  // allowance.
  if (byConnection >= _settings.maxTablesPerConnection || byAddress >= _settings.maxTablesPerAddress) {
    logLine("refused a table to " + address + ": too many tables open");
    sendError(peer, ErrorCode::rateLimited, "You have too many tables open");
    return false;
  }
  const std::int64_t now = _executor.nowMs();
  // The map would otherwise keep an entry for every address that ever opened a table. Entries are
  // swept only above 4096, so ordinary openings do not pay for a scan.
  if (_openings.size() > 4096) std::erase_if(_openings, [now](auto& entry) { return entry.second.full(now); });
  // try_emplace keeps an existing limiter with its history and builds one only for a new address.
  // The setting is per minute and is divided down to seconds: 30 a minute gives 0.5.
  auto bucket = _openings.try_emplace(address, _settings.tablesPerMinute / 60.0, _settings.tableBurst).first;
  if (!bucket->second.allow(now)) {
    logLine("refused a table to " + address + ": opening too fast");
    sendError(peer, ErrorCode::rateLimited, "Too many tables opened; wait a little");
    return false;
  }
  return true;
}

void Lobby::_create(Peer& peer, const std::string& name, int aiSkill, const GameRules& rules, bool quick) {
  _spawn(peer, _createTask(peer, _idOf(peer), name, aiSkill, rules, quick));
}

// The code is claimed in the directory before the table opens: with a shared
// directory that is a wait, with the in-memory one it is done at once.
Task<> Lobby::_createTask(Peer& peer, std::uint64_t id, std::string name, int aiSkill, GameRules rules, bool quick) {
  // The name and rules arrive by value because this coroutine can outlive its caller. The seat is
  // given up before the limits are checked, so a peer refused below has already left its old
  // table.
  _leaveCurrent(peer);
  if (_draining) {
    sendError(peer, ErrorCode::serverFull, "The server is stopping and opens no new tables");
    co_return;
  }
  if (_tables.size() >= _settings.maxTables) {
    logLine("refused a table: the server is full");
    sendError(peer, ErrorCode::serverFull, "The server has no room for another table");
    co_return;
  }
  // The opener's seat is a person's; the other two are the computer's until someone joins.
  if (const auto refusal = _masterRefusal(aiSkill, 2, nullptr)) {
    logLine("refused a Master table: the neural workers are fully booked");
    sendError(peer, ErrorCode::serverFull, *refusal);
    co_return;
  }
  if (!_mayOpen(peer, id)) co_return;
  std::string code;
  bool reserved = false;
  bool reachable = true;
  try {
    // Up to eight codes are tried. One already used on this node costs an attempt but no directory
    // call, and the loop ends at the first code reserved.
    for (int attempt = 0; attempt < 8 && !reserved; ++attempt) {
      code = newRoomCode();
      if (!_tables.count(code)) reserved = co_await _directory->reserveCode(code);
    }
  } catch (const std::exception&) {
    reachable = false;
  }
  // The peer may have been destroyed during the wait, so only its address and id are compared
  // here. A code already reserved is given back, as no table will ever release it.
  if (!_stillHere(peer, id)) {
    if (reserved) _directory->releaseCode(code);
    co_return;
  }
  if (!reserved) {
    logLine(reachable ? "refused a table: no free code" : "refused a table: the room directory cannot be reached");
    sendError(peer, ErrorCode::serverFull, "The server cannot open a table just now");
    co_return;
  }
  _leaveCurrent(peer);  // the peer may have sat down elsewhere meanwhile
  // The table receives two callbacks into this lobby: one to report its closing, one to ask
  // whether it may deal. Both capture this, so they must not run after the lobby is gone.
  auto table = std::make_shared<Table>(
      _executor, _settings, _factory, TableOptions{code, rules, aiSkill, quick, id, peer.describe(), &_counters},
      [this](const std::string& c, const std::vector<Peer*>& peers) { _onClosed(c, peers); },
      [this](const Table& t) { return _dealRefusal(t); });
  _tables.emplace(code, table);
  _seat(peer, table, name);
}

void Lobby::_seat(Peer& peer, const std::shared_ptr<Table>& table, const std::string& name) {
  _members[&peer] = table->code();
  const int seat = table->seatPerson(peer, name);
  // A negative seat means nobody was seated, so nothing is recorded. The directory gets the
  // token's hash, which is also what _rejoinElsewhere looks up.
  if (seat >= 0) _directory->putSeat(table->tokenHashOf(seat), table->code(), seat);
  _syncQuick(table);
}

void Lobby::_join(Peer& peer, const JoinRoom& message) {
  const auto name = _checkName(peer, message.name);
  if (!name) return;
  const std::string code = normalizeCode(message.code);
  auto table = tableByCode(code);
  if (!table && _directory->shared() && peer.canRelay() && wellFormedCode(code)) {
    return _spawn(peer, _joinElsewhere(peer, _idOf(peer), message));
  }
  if (!table) return sendError(peer, ErrorCode::roomNotFound, "No table with that code");
  // All refusals come before _leaveCurrent, so a failed join leaves the peer in the seat it had.
  if (_tableOf(peer) == table) return sendError(peer, ErrorCode::alreadySeated, "You already sit at this table");
  if (table->started()) return sendError(peer, ErrorCode::alreadyStarted, "This match has already started");
  if (!table->hasFreeSeat()) return sendError(peer, ErrorCode::roomFull, "That table has no free seat");
  _leaveCurrent(peer);
  _seat(peer, table, *name);
}

void Lobby::_rejoin(Peer& peer, const Rejoin& message) {
  const std::string code = normalizeCode(message.code);
  auto table = tableByCode(code);
  if (!table && _directory->shared() && peer.canRelay() && wellFormedCode(code)) {
    return _spawn(peer, _rejoinElsewhere(peer, _idOf(peer), message));
  }
  if (!table) return sendError(peer, ErrorCode::roomNotFound, "No table with that code");
  const auto seat = table->seatOfToken(message.token);
  if (!seat) {
    logLine("table " + table->code() + ": rejoin with an unknown token from " + peer.describe());
    return sendError(peer, ErrorCode::invalidToken, "That session is not known at this table");
  }
  // One seat per connection: whatever seat this connection held before is
  // left first, even at the same table.
  if (auto current = _tableOf(peer); current && !(current == table && current->seatOf(peer) == *seat)) {
    _leaveCurrent(peer);
    table = tableByCode(code);  // leaving may have closed it
    if (!table) return sendError(peer, ErrorCode::roomNotFound, "No table with that code");
  }
  Peer* displaced = table->rejoin(peer, *seat);
  // Recorded after rejoin, because the takeover retires the old token and the directory needs the
  // hash of the current one.
  _directory->putSeat(table->tokenHashOf(*seat), table->code(), *seat);
  if (displaced) {
    // The seat has moved to this connection: the old one is told and closed.
    // Its token has been retired, and a client gives up its seat on
    // "invalid_token" instead of rejoining to take it back.
    _members.erase(displaced);
    logLine("table " + table->code() + ": seat " + std::to_string(*seat) + " taken over by " + peer.describe());
    sendError(*displaced, ErrorCode::invalidToken, "Your seat was taken over by another connection");
    displaced->close();
  }
  _members[&peer] = table->code();
}

void Lobby::_quickMatch(Peer& peer, const QuickMatch& message) {
  const auto name = _checkName(peer, message.name);
  if (!name || !_checkSkillAndRules(peer, message.aiSkill, message.rules)) return;
  _leaveCurrent(peer);
  // A quick table deals once full: a draining node fills none.
  if (_draining) return sendError(peer, ErrorCode::serverFull, "The server is stopping and starts no new matches");
  // The search goes from near to far: a waiting table on this node, then other nodes through a
  // shared directory, then a new quick table that others can join.
  if (_seatAtQuickTable(peer, *name, message)) return;
  if (_directory->shared() && peer.canRelay() && !_draining) {
    return _spawn(peer, _quickElsewhere(peer, _idOf(peer), *name, message));
  }
  _create(peer, *name, message.aiSkill, message.rules, true);
}

bool Lobby::_seatAtQuickTable(Peer& peer, const std::string& name, const QuickMatch& message) {
  for (auto& [code, table] : _tables) {
    const TableOptions& o = table->options();
    if (o.quick && o.aiSkill == message.aiSkill && o.rules == message.rules && table->hasFreeSeat()) {
      // The copy holds the table while _seat runs, whatever happens to the map entry. Returning
      // straight after means the loop never advances an iterator that seating may have
      // invalidated.
      auto keep = table;
      _seat(peer, keep, name);
      return true;
    }
  }
  return false;
}

void Lobby::disconnected(Peer& peer) {
  // Erased even for a peer without a seat: this is what makes _stillHere false for tasks still
  // waiting on the directory.
  _connectionIds.erase(&peer);
  const auto it = _members.find(&peer);
  if (it == _members.end()) return;
  auto table = tableByCode(it->second);
  _members.erase(it);
  if (table) table->drop(peer);
}

// No new match on a draining node. A table was admitted for its Master
// seats when it opened; a rematch is a new match and is weighed again beside
// the others.
std::optional<std::string> Lobby::_dealRefusal(const Table& table) const {
  if (_draining) return "The server is stopping and starts no new matches";
  // Before a match has finished the deal is its first, already weighed when the table opened.
  if (!table.finished()) return std::nullopt;
  return _masterRefusal(table.options().aiSkill, table.computerSeats(), &table);
}

std::optional<std::string> Lobby::_masterRefusal(int aiSkill, int seats, const Table* except) const {
  if (!_masterAdmission || aiDifficultyAt(aiSkill) != AiDifficulty::master) return std::nullopt;
  return _masterAdmission->refusal(seats, masterSeats(except, false));
}

int Lobby::masterSeats(const Table* except, bool playing) const {
  int seats = 0;
  for (const auto& [code, table] : _tables) {
    // With a waiting table of 2 Master seats, a playing one of 1 and a finished one of 2, the sum
    // is 3, or 1 when playing is set.
    if (table.get() == except || table->finished() || (playing && !table->started())) continue;
    if (aiDifficultyAt(table->options().aiSkill) == AiDifficulty::master) seats += table->computerSeats();
  }
  return seats;
}

void Lobby::_onClosed(const std::string& code, const std::vector<Peer*>& peers) {
  if (const auto offer = _offered.find(code); offer != _offered.end()) {
    _directory->withdrawQuick(offer->second, code);
    _offered.erase(offer);
  }
  _directory->releaseCode(code);
  for (Peer* p : peers) {
    const auto it = _members.find(p);
    // A listed peer may already sit at another table, so its entry is removed only if it still
    // names this code.
    if (it != _members.end() && it->second == code) _members.erase(it);
  }
  // Last, because this may drop the final reference to the table, and code is a reference that the
  // steps above still read.
  _tables.erase(code);
}

}  // namespace tolvan::server
