// One online table: three seats, the people sitting at them, and the match the
// rules engine plays there. The table has no socket code: it talks to Peers.
// Each seat sees only its own events (its hand, the widow when it owns it, the
// cards it put back); a person's decisions arrive as answers to requests, and
// a seat nobody plays, or whose player has gone, is played by the computer.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "async/completion.h"
#include "async/launch.h"
#include "async/executor.h"
#include "computer_seats.h"
#include "peer.h"
#include "protocol/messages.h"
#include "rules/match_engine.h"
#include "fairness/fair_deal.h"
#include "secrets.h"
#include "server_metrics.h"
#include "server_settings.h"

namespace tolvan::server {

// Questions in a row a person lets the turn clock run out on before the seat counts as away.
inline constexpr int kTimeoutsUntilAway = 3;
// How long the computer leaves a question to a seat that is away while its
// person is still connected.
inline constexpr std::int64_t kAwayAnswerMs = 1'000;

struct TableOptions {
  std::string code;
  GameRules rules;
  int aiSkill = 0;
  bool quick = false;  // opened by quick match: strangers may be seated
  std::uint64_t openerId = 0;  // the connection that opened it
  std::string openerAddress;
  ServerCounters* counters = nullptr;  // take-overs and rematches are counted here, when given
};

// The computer players of one match and the generator they draw from.
struct ComputerPlayers {
  explicit ComputerPlayers(std::int64_t seed) : random(seed) {}
  PascalRandom random;
  std::array<std::unique_ptr<PlayerController>, 3> seats;
};

// Thrown into a waiting engine when its table is closed.
struct TableClosed : std::runtime_error {
  TableClosed() : std::runtime_error("table closed") {}
};

class Table : public std::enable_shared_from_this<Table> {
 public:
  // onClosed gets the code and the peers that were seated when the table ended.
  using ClosedFn = std::function<void(const std::string& code, const std::vector<Peer*>& peers)>;
  // Asked before the host's deal and before a rematch: why the server starts
  // no new match here now, or nothing when it may. The people are told
  // "server_full" with the reason.
  using DealGate = std::function<std::optional<std::string>(const Table& table)>;

  Table(Executor& executor, const ServerSettings& settings, SeatFactory factory, TableOptions options,
        ClosedFn onClosed, DealGate mayDeal = nullptr);
  ~Table();

  const std::string& code() const { return _options.code; }
  const TableOptions& options() const { return _options; }
  bool started() const { return _started; }
  bool finished() const { return _finished; }
  bool hasFreeSeat() const;
  int connectedPeople() const;
  // Seats the computer plays: those no person holds, and those of people away.
  int computerSeats() const;
  // Seats whose person is away: the computer plays them.
  int awaySeats() const;

  // Seats a person in the first free seat: sends the session token and the
  // room state. Only before the deal and with a free seat.
  int seatPerson(Peer& peer, const std::string& name);
  void leave(Peer& peer);
  // The connection went away: the seat waits for its player for the grace period.
  void drop(Peer& peer);
  // The person's seat whose token this is; nullopt for an unknown token.
  std::optional<int> seatOfToken(const std::string& token) const;
  const TokenHash& tokenHashOf(int seat) const { return _seats[seat].tokenHash; }
  // The seat is played by peer from now on, under a fresh token that peer is
  // sent (the old one no longer works); returns the other connection that
  // held it until now, if any. peer holds no other seat of this table.
  Peer* rejoin(Peer& peer, int seat);
  // -1 when peer holds no seat here.
  int seatOf(const Peer& peer) const { return _seatOf(peer); }
  // The connection of each seat (null where nobody is connected).
  std::array<Peer*, 3> peers() const { return {_seats[0].peer, _seats[1].peer, _seats[2].peer}; }
  void start(Peer& peer);
  // After a finished match: peer wants another one here. Once every person
  // still connected wants one, the same table deals a new match; the seats of
  // those who went are the computer's.
  void rematch(Peer& peer);
  void answer(Peer& peer, const ClientMessage& answer);
  // answer has the id of the request peer's seat waits on and is a valid answer to it.
  bool answersOpenRequest(const Peer& peer, const ClientMessage& answer) const;
  // Ends the table; the people still connected get errorCode, when given.
  void close(const char* reason, std::optional<ErrorCode> errorCode = std::nullopt, const std::string& errorText = {});

 private:
  using Context = std::variant<WidowContext, DiscardContext, PlayContext>;
  struct Pending {
    std::int64_t id = 0;
    Context context;
    AnyRequest request;
    Completion<Decision> done;
    std::int64_t takeover = 0;  // the computer answering it, 0 while nobody does
  };
  struct Seat {
    bool person = false;  // a person holds this seat (connected or not)
    bool away = false;    // the person is gone: the computer plays the seat
    std::string name;
    Peer* peer = nullptr;
    TokenHash tokenHash{};
    TimerHandle grace;
    std::int64_t graceUntil = 0;  // when the computer takes over a dropped person's seat
    bool rematch = false;         // wants another match once this one is over
    TimerHandle turnClock;  // runs while the person is asked
    std::int64_t turnClockUntil = 0;  // when that clock answers for the person
    int timeouts = 0;       // the person's questions in a row that the clock ran out on
    std::optional<Pending> pending;
    std::vector<std::string> roundLog;  // this seat's event frames of the round in progress
  };
  class SeatController;
  class Feed;

  int _seatOf(const Peer& peer) const;
  std::string _distinctName(const std::string& name) const;
  bool _computerPlays(int seat) const { return !_seats[seat].person || _seats[seat].away; }
  void _sendRoomState();
  void _send(int seat, const ServerMessage& message);
  void _sendError(Peer& peer, ErrorCode code, const std::string& message);
  void _freeSeat(int seat);
  void _goAway(int seat);
  void _personGone(int seat);
  bool _anyPersonLeft() const;
  void _checkIdle();
  void _armStuckWatch();
  void _beginMatch();
  void _maybeRematch();
  void _logMasterCards() const;

  // play
  static Task<> _run(std::shared_ptr<Table> self);
  Task<Decision> _decide(int seat, Context context);
  void _startTakeOver(int seat);
  static Task<> _takeOver(std::weak_ptr<Table> weak, std::shared_ptr<ComputerPlayers> computers, int seat,
                          std::int64_t id, std::int64_t takeover, Context context);
  void _armTurnClock(int seat, std::int64_t ms);
  void _turnTimedOut(int seat, std::int64_t id);
  void _settle(int seat, std::int64_t id, Decision decision);
  void _emit(int seat, const GameEvent& event);
  void _emitAll(const GameEvent& event);
  void _progress();
  std::optional<std::string> _invalidAnswer(const Pending& pending, const ClientMessage& answer) const;

  Executor& _executor;
  const ServerSettings& _settings;
  SeatFactory _factory;
  TableOptions _options;
  ClosedFn _onClosed;
  DealGate _mayDeal;
  std::array<Seat, 3> _seats;
  int _hostSeat = 0;
  bool _started = false;
  bool _finished = false;
  bool _closing = false;
  std::int64_t _nextRequestId = 0;
  std::int64_t _nextTakeover = 0;
  std::int64_t _lastProgressMs = 0;
  TimerHandle _idleTimer;
  TimerHandle _stuckTimer;

  std::uint32_t _seed = 0;  // the computers' generator
  std::string _secret;      // every deal of the match comes from it; revealed at the end
  std::string _commitment;
  // Shared with the computer answers in flight, which may outlive the table.
  std::shared_ptr<ComputerPlayers> _computers;
  std::array<std::unique_ptr<SeatController>, 3> _controllers;
  std::unique_ptr<Feed> _feed;
  std::unique_ptr<MatchEngine> _engine;
};

}  // namespace tolvan::server
