// NetworkMatchDriver: replays a match that the server plays on the local
// table. It turns the server's seats into local ones (this client is always
// seat 0), shows every event through the table observer, asks the person for
// the seat's decisions through the game object and sends the answers back.
// The other hands and the widow are dealt as placeholder cards; real cards
// are swapped in as they become known. After a rejoin it catches the table
// up at fast-forward pace: a question still open from before is taken back
// (the server asks again if it still waits), and the cards the computer
// played for the person in the meantime are reported.
// The server's word wins: any event that follows a question means the server
// has settled it, so the question is taken back the moment the event
// arrives, and a decision the computer made for the person is reported. A
// driver that has fallen behind the server replays at the zero pace until it
// has caught up.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QString>

#include "async/completion.h"
#include "async/owned_task.h"
#include "game/scoped_executor.h"
#include "protocol/messages.h"
#include "rules/deck.h"
#include "rules/trick.h"

namespace tolvan {

class GameClient;
class Tolvan;

class NetworkMatchDriver {
 public:
  using ComputerName = std::function<QString(int localSeat)>;

  NetworkMatchDriver(ComputerName computerName, GameClient& client, Tolvan& game, int mySeat, GameRules rules,
                     Executor& executor);
  ~NetworkMatchDriver();
  NetworkMatchDriver(const NetworkMatchDriver&) = delete;
  NetworkMatchDriver& operator=(const NetworkMatchDriver&) = delete;

  // After a catch-up: the person's cards of the round in progress that the
  // computer played while they were away (never for a driver that saw no
  // play before, which cannot tell).
  std::function<void(const CardList& cards)> onPlayedForYou;
  // While the person sat at the table: a decision of theirs that the server
  // made (their clock ran out, or the computer stood in), as it shows.
  struct AnsweredForYou {
    enum class Kind { take, refuse, putBack, play } kind;
    CardList cards;  // the card played, or the cards put back
  };
  std::function<void(const AnsweredForYou& answered)> onAnsweredForYou;

  // Queues the message's handling behind every earlier one and returns at once.
  void deliver(ServerMessage message);
  // Stops handling and turns catching-up off.
  void dispose();

  const std::vector<RoundRecord>& history() const { return _history; }
  // Every card played in this game, by local seat, in the order shown.
  const std::vector<PlayedCard>& played() const { return _played; }
  // The request the person is being asked now (local seats), if any.
  const std::optional<AnyRequest>& asking() const { return _asking; }
  bool catchingUp() const { return _catchingUp; }
  // How many catch-ups have ended in this game.
  int catchUps() const { return _catchUps; }
  // Nothing is queued or being handled (tests wait for this).
  bool idle() const { return _queue.empty() && !_busy; }
  // For each event shown: how long it waited between its arrival and the
  // moment the table began to show it (milliseconds of the steady clock).
  const std::vector<double>& lags() const { return _lags; }
  // The driver has fallen behind and replays at the zero pace now; how many
  // messages it has replayed so in this game.
  bool hurrying() const { return _hurrying; }
  int hurried() const { return _hurried; }
  // The longest a message may wait before the driver hurries: a quarter of
  // the person's turn time as the server gives it, at most this.
  static constexpr std::int64_t kMostLagMs = 4'000;

  // The deal shown for a round in which only hand is known: the other cards in
  // their numbers' order, seven to seat 1, seven to seat 2, the rest to the widow.
  static Deal placeholderDeal(const CardList& hand);

 private:
  Task<> _pump();
  Task<> _handle(ServerMessage message);
  Task<> _replay(GameEvent event);
  Task<> _show(const DealEvent& deal);
  Task<> _show(const WidowOwnerEvent& owner);
  Task<> _show(const WidowDecisionEvent& decision);
  Task<> _show(const DiscardEvent& discard);
  Task<> _show(const RolesEvent& roles);
  Task<> _show(const TrickStartEvent& start);
  Task<> _show(const CardPlayedEvent& played);
  Task<> _show(const TrickWonEvent& won);
  Task<> _show(const RoundFinishedEvent& finished);
  Task<> _show(const RoundScoredEvent& scored);
  Task<> _show(const MatchFinishedEvent& finished);
  Task<> _show(const TurnEvent& turn);
  Task<> _onRequest(AnyRequest request);
  void _settleQuestions();
  // Whether a decision of the person's seat that shows was theirs.
  bool _answerPending() const { return !_catchingUp && _requestHandled; }
  void _checkAnsweredForYou(const WidowDecisionEvent& decision);
  void _checkAnsweredForYou(const DiscardEvent& discard);
  void _checkAnsweredForYou(const CardPlayedEvent& played);
  void _settleAnswer(const std::optional<AnsweredForYou>& made);
  void _applyPace();
  void _checkPlay(int seat, Card card) const;
  void _checkPutBack(int seat, const CardList& cards) const;
  bool _isAt(Card card, int place) const;
  bool _inPersonsHand(Card card) const;
  void _ensureCardAt(Card card, int place);
  CardList _placeholdersIn(int seat) const;
  void _setCatchingUp(bool on);
  bool _isKnown(Card card) const { return _known & cardBit(card); }
  void _markKnown(Card card) { _known |= cardBit(card); }

  ComputerName _computerName;
  GameClient& _client;
  Tolvan& _game;
  int _mySeat;
  GameRules _rules;
  ScopedExecutor _executor;
  using SteadyClock = std::chrono::steady_clock;
  struct Queued {
    ServerMessage message;
    std::int64_t arrivedMs = 0;  // on the executor's clock
    SteadyClock::time_point arrived;
  };
  std::deque<Queued> _queue;
  std::optional<Completion<void>> _wake;
  bool _busy = false;
  bool _disposed = false;
  bool _catchingUp = false;
  bool _hurrying = false;
  int _hurried = 0;
  std::int64_t _lagBudgetMs = kMostLagMs;
  std::vector<double> _lags;
  int _catchUps = 0;
  std::vector<RoundRecord> _history;
  std::optional<int> _resyncRounds;  // the records the catch-up in progress announced
  CardMask _known = 0;
  CardMask _playedInRound = 0;
  SeatPoints _points{};  // the round's card points, summed from the server's events
  std::optional<Trick> _trick;
  std::vector<PlayedCard> _played;
  std::optional<AnyRequest> _asking;
  std::optional<std::int64_t> _pendingId;
  std::optional<std::int64_t> _lastAnsweredId;
  std::optional<ClientMessage> _lastAnswer;
  // Requests the server settled before the person answered them.
  std::set<std::int64_t> _settled;
  // What the person answered to the last request handled, none when the
  // server settled it; compared with the decision the server reports.
  std::optional<ClientMessage> _personsAnswer;
  bool _requestHandled = false;  // a request came since the person's last decision showed
  int _round = 0;
  std::optional<int> _liveRound;              // the last round dealt while not catching up
  std::set<std::pair<int, int>> _personPlays;  // (round, card number) the person answered with
  CardList _awayPlays;
  OwnedTask _chain;
};

}  // namespace tolvan
