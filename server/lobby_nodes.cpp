// The lobby's side of a shared directory: a table this node does not hold is
// looked up, and the connection is relayed to the node that holds it; quick
// tables with a free seat are offered to the other nodes. With the in-memory
// directory none of this runs, and what waits here completes at once.
#include "async/launch.h"
#include "lobby.h"
#include "server_log.h"

namespace tolvan::server {

namespace {

void refuse(Peer& peer, const TablePlace& place) {
  if (place.kind == TablePlace::Kind::lost) {
    peer.send(encode(ErrorMsg{ErrorCode::roomNotFound, "The server that held this table has stopped"}));
  } else {
    peer.send(encode(ErrorMsg{ErrorCode::roomNotFound, "No table with that code"}));
  }
}

// A failure after a wait has no caller left to tell: the player gets the
// same answer a failing request gets anywhere else.
Task<> guarded(Task<> task, std::function<bool()> stillHere, Peer& peer) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    logLine(std::string("error handling a request from ") + (stillHere() ? peer.describe() : "a closed connection") +
            ": " + e.what());
    if (stillHere()) peer.send(encode(ErrorMsg{ErrorCode::serverError, "The server could not handle that"}));
  }
}

}  // namespace

std::uint64_t Lobby::_idOf(Peer& peer) { return _connectionIds.try_emplace(&peer, ++_nextConnectionId).first->second; }

bool Lobby::_stillHere(Peer& peer, std::uint64_t id) const {
  const auto it = _connectionIds.find(&peer);
  return it != _connectionIds.end() && it->second == id;
}

void Lobby::_spawn(Peer& peer, Task<> task) {
  const std::uint64_t id = _idOf(peer);
  launch(_executor, guarded(std::move(task), [this, &peer, id] { return _stillHere(peer, id); }, peer));
}

void Lobby::_relayOrRefuse(Peer& peer, const TablePlace& place, const std::string& frame) {
  if (place.kind != TablePlace::Kind::there) return refuse(peer, place);
  _leaveCurrent(peer);
  peer.relayTo(place.address, frame);
}

Task<> Lobby::_joinElsewhere(Peer& peer, std::uint64_t id, JoinRoom message) {
  const std::string code = normalizeCode(message.code);
  TablePlace place;
  try {
    place = co_await _directory->findTable(code);
  } catch (const std::exception&) {
    logLine("a join went unanswered: the room directory cannot be reached");
  }
  if (!_stillHere(peer, id)) co_return;
  // The table may have opened here while the directory answered.
  if (tableByCode(code) || place.kind == TablePlace::Kind::here) {
    _join(peer, message);
    co_return;
  }
  _relayOrRefuse(peer, place, encode(ClientMessage{message}));
}

// The seat's own entry names its node; a token the directory does not know
// still goes to the node of the code, which answers it as it answers any.
Task<> Lobby::_rejoinElsewhere(Peer& peer, std::uint64_t id, Rejoin message) {
  const std::string code = normalizeCode(message.code);
  TablePlace place;
  try {
    place = co_await _directory->findSeat(hashToken(message.token));
    if (place.kind == TablePlace::Kind::none) place = co_await _directory->findTable(code);
  } catch (const std::exception&) {
    logLine("a rejoin went unanswered: the room directory cannot be reached");
  }
  if (!_stillHere(peer, id)) co_return;
  if (tableByCode(code)) {
    _rejoin(peer, message);
    co_return;
  }
  _relayOrRefuse(peer, place, encode(ClientMessage{message}));
}

// A quick table with a free seat on another node takes the player there;
// with none anywhere, the player opens one here and it is offered to all.
Task<> Lobby::_quickElsewhere(Peer& peer, std::uint64_t id, std::string name, QuickMatch message) {
  TablePlace place;
  try {
    place = co_await _directory->findQuick(quickQueue(message.aiSkill, message.rules));
  } catch (const std::exception&) {
    logLine("a quick match looks here only: the room directory cannot be reached");
  }
  if (!_stillHere(peer, id)) co_return;
  _leaveCurrent(peer);
  if (_seatAtQuickTable(peer, name, message)) co_return;
  if (place.kind == TablePlace::Kind::there) {
    peer.relayTo(place.address, encode(ClientMessage{message}));
    co_return;
  }
  co_await _createTask(peer, id, name, message.aiSkill, message.rules, true);
}

void Lobby::_syncQuick(const std::shared_ptr<Table>& table) {
  const std::string& code = table->code();
  const bool open = table->options().quick && !table->started() && table->hasFreeSeat() && !_draining &&
                    tableByCode(code) == table;
  const auto it = _offered.find(code);
  if (open && it == _offered.end()) {
    const std::string queue = quickQueue(table->options().aiSkill, table->options().rules);
    _offered.emplace(code, queue);
    _directory->offerQuick(queue, code);
  } else if (!open && it != _offered.end()) {
    _directory->withdrawQuick(it->second, code);
    _offered.erase(it);
  }
}

void Lobby::drain() {
  _draining = true;
  for (const auto& [code, queue] : _offered) _directory->withdrawQuick(queue, code);
  _offered.clear();
}

std::size_t Lobby::runningMatches() const {
  std::size_t count = 0;
  for (const auto& [code, table] : _tables) count += table->started() && !table->finished();
  return count;
}

}  // namespace tolvan::server
