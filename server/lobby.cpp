#include "lobby.h"

#include <cctype>

#include "server_log.h"

namespace tolvan::server {

std::string normalizeCode(const std::string& code) {
  std::size_t begin = 0;
  std::size_t end = code.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(code[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
  std::string out = code.substr(begin, end - begin);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> cleanName(const std::string& name, std::size_t maxChars) {
  const std::size_t begin = name.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::nullopt;
  const std::string trimmed = name.substr(begin, name.find_last_not_of(" \t\r\n") - begin + 1);
  if (trimmed.empty()) return std::nullopt;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const auto b = static_cast<unsigned char>(trimmed[i]);
    if (b < 0x20 || b == 0x7F) return std::nullopt;  // control characters
    // C1 controls and the line and paragraph separators are not names either.
    if (b == 0xC2 && i + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) < 0xA0) return std::nullopt;
    if (b == 0xE2 && i + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(trimmed[i + 2]) == 0xA8 || static_cast<unsigned char>(trimmed[i + 2]) == 0xA9)) {
      return std::nullopt;
    }
    if ((b & 0xC0) != 0x80) ++chars;
  }
  if (chars > maxChars) return std::nullopt;
  return trimmed;
}

bool playableRules(const GameRules& rules) { return rules.cardsPerHand == 7 && rules.widowSize == 3; }

Lobby::Lobby(Executor& executor, ServerSettings settings, SeatFactory factory)
    : _executor(executor), _settings(std::move(settings)), _factory(std::move(factory)) {}

Lobby::~Lobby() {
  auto tables = _tables;
  for (auto& [code, table] : tables) table->close("server stopping", false);
}

std::shared_ptr<Table> Lobby::tableByCode(const std::string& code) const {
  const auto it = _tables.find(code);
  return it == _tables.end() ? nullptr : it->second;
}

std::shared_ptr<Table> Lobby::_tableOf(Peer& peer) const {
  const auto it = _members.find(&peer);
  return it == _members.end() ? nullptr : tableByCode(it->second);
}

namespace {
void sendError(Peer& peer, const char* code, const std::string& message) {
  peer.send(encode(ErrorMsg{code, message}));
}
}  // namespace

std::optional<std::string> Lobby::_checkName(Peer& peer, const std::string& name) {
  auto clean = cleanName(name, _settings.maxNameChars);
  if (!clean) {
    sendError(peer, "bad_name",
              "A name is 1 to " + std::to_string(_settings.maxNameChars) + " printable characters");
  }
  return clean;
}

bool Lobby::_checkSkillAndRules(Peer& peer, int aiSkill, const GameRules& rules) {
  if (aiSkill < 0 || aiSkill > 3) {
    sendError(peer, "bad_request", "The computer strength is 0 to 3");
    return false;
  }
  if (!playableRules(rules)) {
    sendError(peer, "bad_rules", "Tables deal seven cards a seat and a widow of three");
    return false;
  }
  return true;
}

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
    if (!table) return sendError(peer, "not_in_room", "You have no seat at a table");
    if (std::holds_alternative<StartGame>(message)) {
      table->start(peer);
    } else if (std::holds_alternative<LeaveRoom>(message)) {
      _members.erase(&peer);
      table->leave(peer);
    } else {
      table->answer(peer, message);
    }
  }
}

void Lobby::_leaveCurrent(Peer& peer) {
  if (auto table = _tableOf(peer)) {
    _members.erase(&peer);
    table->leave(peer);
  }
}

void Lobby::_create(Peer& peer, const std::string& name, int aiSkill, const GameRules& rules, bool quick) {
  _leaveCurrent(peer);
  if (_tables.size() >= _settings.maxTables) {
    logLine("refused a table: the server is full");
    return sendError(peer, "server_full", "The server has no room for another table");
  }
  std::string code = newRoomCode();
  while (_tables.count(code)) code = newRoomCode();
  auto table = std::make_shared<Table>(
      _executor, _settings, _factory, TableOptions{code, rules, aiSkill, quick},
      [this](const std::string& c, const std::vector<Peer*>& peers) { _onClosed(c, peers); });
  _tables.emplace(code, table);
  _members[&peer] = code;
  table->seatPerson(peer, name);
}

void Lobby::_join(Peer& peer, const JoinRoom& message) {
  const auto name = _checkName(peer, message.name);
  if (!name) return;
  auto table = tableByCode(normalizeCode(message.code));
  if (!table) return sendError(peer, "room_not_found", "No table with that code");
  if (_tableOf(peer) == table) return sendError(peer, "already_seated", "You already sit at this table");
  if (table->started()) return sendError(peer, "already_started", "That table has already begun");
  if (!table->hasFreeSeat()) return sendError(peer, "room_full", "That table has no free seat");
  _leaveCurrent(peer);
  _members[&peer] = table->code();
  table->seatPerson(peer, *name);
}

void Lobby::_rejoin(Peer& peer, const Rejoin& message) {
  auto table = tableByCode(normalizeCode(message.code));
  if (!table) return sendError(peer, "room_not_found", "No table with that code");
  if (auto current = _tableOf(peer); current && current != table) _leaveCurrent(peer);
  Peer* displaced = nullptr;
  const auto seat = table->rejoin(peer, message.token, displaced);
  if (!seat) {
    logLine("table " + table->code() + ": rejoin with an unknown token from " + peer.describe());
    return sendError(peer, "invalid_token", "That session is not known at this table");
  }
  if (displaced) _members.erase(displaced);
  _members[&peer] = table->code();
}

void Lobby::_quickMatch(Peer& peer, const QuickMatch& message) {
  const auto name = _checkName(peer, message.name);
  if (!name || !_checkSkillAndRules(peer, message.aiSkill, message.rules)) return;
  _leaveCurrent(peer);
  for (auto& [code, table] : _tables) {
    const TableOptions& o = table->options();
    if (o.quick && o.aiSkill == message.aiSkill && o.rules == message.rules && table->hasFreeSeat()) {
      auto keep = table;
      _members[&peer] = code;
      keep->seatPerson(peer, *name);
      return;
    }
  }
  _create(peer, *name, message.aiSkill, message.rules, true);
}

void Lobby::disconnected(Peer& peer) {
  const auto it = _members.find(&peer);
  if (it == _members.end()) return;
  auto table = tableByCode(it->second);
  _members.erase(it);
  if (table) table->drop(peer);
}

void Lobby::_onClosed(const std::string& code, const std::vector<Peer*>& peers) {
  for (Peer* p : peers) {
    const auto it = _members.find(p);
    if (it != _members.end() && it->second == code) _members.erase(it);
  }
  _tables.erase(code);
}

}  // namespace tolvan::server
