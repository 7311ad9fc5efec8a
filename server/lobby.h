// The lobby: every table of the server by its code, and which table each
// connected peer sits at. It turns client messages into table operations and
// answers every refusal with an "error" frame and its code. No socket code:
// tests drive it in-process with their own peers and a manual executor.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "computer_seats.h"
#include "master_admission.h"
#include "peer.h"
#include "player_name.h"
#include "protocol/messages.h"
#include "async/task.h"
#include "rate_limiter.h"
#include "room_directory.h"
#include "server_settings.h"
#include "table.h"

namespace tolvan::server {

class Lobby {
 public:
  // Without a directory the lobby keeps its own in memory: one node alone.
  Lobby(Executor& executor, ServerSettings settings, SeatFactory factory = computerSeat,
        RoomDirectory* directory = nullptr);
  ~Lobby();

  void handle(Peer& peer, const ClientMessage& message);
  // message answers the request its seat is waiting on, rightly.
  bool answersOpenRequest(Peer& peer, const ClientMessage& message) const;
  // The peer's connection is gone; its seat waits for the grace period.
  void disconnected(Peer& peer);

  std::size_t tableCount() const { return _tables.size(); }
  const ServerSettings& settings() const { return _settings; }
  ServerCounters& counters() { return _counters; }
  const ServerCounters& counters() const { return _counters; }
  // Every table, for a metrics scrape.
  template <class Visit>
  void forEachTable(Visit visit) const {
    for (const auto& [code, table] : _tables) visit(*table);
  }
  std::shared_ptr<Table> tableByCode(const std::string& code) const;
  // Stopping politely: no new tables from now on, quick tables are no longer
  // offered to other nodes; running tables play on.
  void drain();
  bool draining() const { return _draining; }
  // Matches dealt and not yet over.
  std::size_t runningMatches() const;
  // From now on tables with Master seats are admitted by what the neural
  // workers can serve (without it, always).
  void setMasterAdmission(const MasterAdmission* admission) { _masterAdmission = admission; }
  // The computer's Master seats of every unfinished table but except; only
  // those of matches in play when playing.
  int masterSeats(const Table* except, bool playing) const;

 private:
  void _create(Peer& peer, const std::string& name, int aiSkill, const GameRules& rules, bool quick);
  Task<> _createTask(Peer& peer, std::uint64_t id, std::string name, int aiSkill, GameRules rules, bool quick);
  bool _seatAtQuickTable(Peer& peer, const std::string& name, const QuickMatch& message);
  void _seat(Peer& peer, const std::shared_ptr<Table>& table, const std::string& name);
  void _syncQuick(const std::shared_ptr<Table>& table);
  // Another node may hold the table: these ask the directory and relay.
  Task<> _joinElsewhere(Peer& peer, std::uint64_t id, JoinRoom message);
  Task<> _rejoinElsewhere(Peer& peer, std::uint64_t id, Rejoin message);
  Task<> _quickElsewhere(Peer& peer, std::uint64_t id, std::string name, QuickMatch message);
  void _relayOrRefuse(Peer& peer, const TablePlace& place, const std::string& frame);
  void _spawn(Peer& peer, Task<> task);
  std::uint64_t _idOf(Peer& peer);
  bool _stillHere(Peer& peer, std::uint64_t id) const;
  void _join(Peer& peer, const JoinRoom& message);
  void _rejoin(Peer& peer, const Rejoin& message);
  void _quickMatch(Peer& peer, const QuickMatch& message);
  void _leaveCurrent(Peer& peer);
  std::shared_ptr<Table> _tableOf(Peer& peer) const;
  std::optional<std::string> _checkName(Peer& peer, const std::string& name);
  bool _checkSkillAndRules(Peer& peer, int aiSkill, const GameRules& rules);
  bool _mayOpen(Peer& peer, std::uint64_t connection);
  void _onClosed(const std::string& code, const std::vector<Peer*>& peers);
  std::optional<std::string> _dealRefusal(const Table& table) const;
  std::optional<std::string> _masterRefusal(int aiSkill, int seats, const Table* except) const;

  Executor& _executor;
  ServerSettings _settings;
  SeatFactory _factory;
  std::unique_ptr<RoomDirectory> _ownDirectory;
  RoomDirectory* _directory;
  bool _draining = false;
  const MasterAdmission* _masterAdmission = nullptr;
  std::unordered_map<std::string, std::string> _offered;  // quick tables offered: code -> queue
  std::unordered_map<std::string, std::shared_ptr<Table>> _tables;
  std::unordered_map<Peer*, std::string> _members;  // peer -> code of its table
  // Stable across a reused address in memory; a peer's entry goes with its
  // connection, so a task that waited on the directory sees it has gone.
  std::unordered_map<Peer*, std::uint64_t> _connectionIds;
  std::uint64_t _nextConnectionId = 0;
  std::unordered_map<std::string, RateLimiter> _openings;  // tables opened, per address
  ServerCounters _counters;
};

// Trimmed, upper-cased ASCII: how a typed code is compared.
std::string normalizeCode(const std::string& code);
// Only the deal this engine plays: seven cards a seat and a widow of three.
bool playableRules(const GameRules& rules);

}  // namespace tolvan::server
