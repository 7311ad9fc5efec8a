#include "table_play.h"

#include <algorithm>

#include "rules/widow.h"
#include "server_log.h"

namespace tolvan::server {
namespace {

std::vector<PlayedCard> playsOf(const Trick& trick) { return {trick.plays.begin(), trick.plays.end()}; }

// hidden: card points at the soloist's entry that this seat may not learn yet.
AnyRequest requestFor(std::int64_t id, int seat, const std::variant<WidowContext, DiscardContext, PlayContext>& c,
                      int hidden) {
  if (const auto* w = std::get_if<WidowContext>(&c)) {
    TakeWidowRequest r;
    r.id = id;
    r.seat = seat;
    r.hand = w->hand;
    r.widow = w->widow;
    r.marks.assign(w->marks.begin(), w->marks.end());
    return r;
  }
  if (const auto* d = std::get_if<DiscardContext>(&c)) {
    DiscardRequest r;
    r.id = id;
    r.seat = seat;
    r.hand = d->hand;
    r.dealtHand = d->dealtHand;
    r.widow = d->widow;
    return r;
  }
  const auto& p = std::get<PlayContext>(c);
  PlayRequest r;
  r.id = id;
  r.seat = seat;
  r.hand = p.hand;
  r.legalCards = p.legal;
  r.trickLeader = p.trick.leader;
  r.trickPlays = playsOf(p.trick);
  for (const Trick& t : p.completedTricks) r.completedTricks.push_back(TrickDto{t.leader, playsOf(t)});
  r.soloistSeat = p.soloist;
  r.trickPoints.assign(p.points.begin(), p.points.end());
  if (seat != p.soloist) r.trickPoints[static_cast<std::size_t>(p.soloist)] -= hidden;
  return r;
}

bool contains(const CardList& cards, Card c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); }

}  // namespace

// ----- seats -----

Task<bool> Table::SeatController::takeWidow(WidowContext context) {
  const Decision d = co_await _table._decide(_seat, std::move(context));
  co_return std::get<TakeWidowDecision>(d).take;
}

Task<CardList> Table::SeatController::discard(DiscardContext context) {
  const Decision d = co_await _table._decide(_seat, std::move(context));
  co_return std::get<DiscardDecision>(d).cards;
}

Task<Card> Table::SeatController::play(PlayContext context) {
  const Decision d = co_await _table._decide(_seat, std::move(context));
  co_return std::get<PlayDecision>(d).card;
}

// ----- the match -----

void Table::_beginMatch() {
  _started = true;
  _secret = newMatchSecret();
  _seed = computerSeedOf(_secret);
  _commitment = seedCommitment(_seed, _secret);
  _computers = std::make_shared<ComputerPlayers>(_seed);
  _feed = std::make_unique<Feed>(*this);
  MatchEngineOptions options;
  for (int i = 0; i < 3; ++i) {
    _computers->seats[i] = _factory(_options.aiSkill, _computers->random, _seed);
    _controllers[i] = std::make_unique<SeatController>(*this, i);
    options.controllers[i] = _controllers[i].get();
  }
  options.observer = _feed.get();
  options.random = &_computers->random;
  options.dealer = [secret = _secret](int round) { return *fairDeal(secret, round); };
  options.seed = _seed;
  options.rules = _options.rules;
  _engine = std::make_unique<MatchEngine>(std::move(options));
  logLine("table " + _options.code + " started");
  _sendRoomState();
  for (int i = 0; i < 3; ++i) _send(i, GameStartedMsg{_options.rules, _commitment});
  _progress();
  _armStuckWatch();
  launch(_executor, _run(shared_from_this()));
}

Task<> Table::_run(std::shared_ptr<Table> self) {
  std::optional<MatchResult> result;
  std::string failure;
  try {
    result = co_await self->_engine->run();
  } catch (const TableClosed&) {
    co_return;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (self->_closing) co_return;
  if (!result) {
    logLine("table " + self->code() + ": the match stopped: " + failure);
    self->close("engine failed", ErrorCode::tableStuck, "The table stopped responding and was ended");
    co_return;
  }
  self->_logMasterCards();
  self->_emitAll(MatchFinishedEvent{result->tolvan, {result->marks.begin(), result->marks.end()}});
  for (int i = 0; i < 3; ++i) self->_send(i, SeedRevealMsg{self->_seed, self->_secret});
  self->_finished = true;
  self->_stuckTimer.cancel();
  logLine("table " + self->code() + " finished");
  self->_checkIdle();
}

// Every Master card that was not searched in full is a downgrade the log counts.
void Table::_logMasterCards() const {
  if (!_computers) return;
  MasterCards sum;
  for (const auto& seat : _computers->seats) {
    if (!seat) continue;
    if (const auto cards = masterCards(*seat)) {
      sum.full += cards->full;
      sum.cheaper += cards->cheaper;
      sum.hard += cards->hard;
    }
  }
  if (sum.cheaper == 0 && sum.hard == 0) return;
  logLine("table " + _options.code + ": Master cards: " + std::to_string(sum.full) + " by a full search, " +
          std::to_string(sum.cheaper) + " by a cheaper search, " + std::to_string(sum.hard) + " by Hard");
}

void Table::_progress() { _lastProgressMs = _executor.nowMs(); }

// A match that has not moved for stuckMs while no person was asked is stuck:
// waiting for a person is the turn clock's business, not this watch's.
void Table::_armStuckWatch() {
  std::weak_ptr<Table> weak = shared_from_this();
  _stuckTimer = _executor.postAfter(_settings.stuckMs, [weak] {
    auto table = weak.lock();
    if (!table || table->_closing || table->_finished) return;
    bool waitingForPerson = false;
    for (const Seat& s : table->_seats) waitingForPerson |= s.pending && !s.pending->takeover;
    if (!waitingForPerson && table->_executor.nowMs() - table->_lastProgressMs >= table->_settings.stuckMs) {
      return table->close("stuck", ErrorCode::tableStuck, "The table stopped responding and was ended");
    }
    table->_armStuckWatch();
  });
}

// Every question, the person's or the computer's, is an open request of its
// seat until it is settled, so that closing the table fails it and a person
// coming back can take it over from the computer.
Task<Decision> Table::_decide(int seat, Context context) {
  if (_closing) throw TableClosed{};
  _progress();
  const bool computer = _computerPlays(seat);
  _emitAll(TurnEvent{seat, computer, computer ? std::nullopt : std::optional<std::int64_t>(_settings.turnMs)});
  Seat& s = _seats[seat];
  const std::int64_t id = ++_nextRequestId;
  AnyRequest request = requestFor(id, seat, context, _feed->hiddenPoints());
  Completion<Decision> done(_executor);
  s.pending.emplace(Pending{id, std::move(context), std::move(request), done});
  // A person at the table is asked even while away after time-outs: their
  // answer, should it come first, brings them back.
  if (s.person && s.peer) _send(seat, DecisionRequestMsg{s.pending->request});
  if (!computer) {
    _armTurnClock(seat, _settings.turnMs);
  } else if (s.person && s.peer) {
    // Away but connected: the computer answers after a short while, which
    // leaves the person a chance to come back and keeps a table of computers
    // from pouring a whole match at once into the person's connection.
    _armTurnClock(seat, std::min(_settings.turnMs, kAwayAnswerMs));
  } else {
    _startTakeOver(seat);
  }
  const Decision decision = co_await done;
  _progress();
  co_return decision;
}

namespace {
Task<Decision> computerDecision(PlayerController& computer, const std::variant<WidowContext, DiscardContext, PlayContext>& context) {
  if (auto* w = std::get_if<WidowContext>(&context)) co_return TakeWidowDecision{co_await computer.takeWidow(*w)};
  if (auto* d = std::get_if<DiscardContext>(&context)) co_return DiscardDecision{co_await computer.discard(*d)};
  co_return PlayDecision{co_await computer.play(std::get<PlayContext>(context))};
}
}  // namespace

void Table::_startTakeOver(int seat) {
  Pending& pending = *_seats[seat].pending;
  pending.takeover = ++_nextTakeover;
  _seats[seat].turnClock.cancel();
  launch(_executor, _takeOver(weak_from_this(), _computers, seat, pending.id, pending.takeover, pending.context));
}

// Holds the computers, not the table: a computer that never answers keeps
// only itself alive, and a closed table is freed.
Task<> Table::_takeOver(std::weak_ptr<Table> weak, std::shared_ptr<ComputerPlayers> computers, int seat,
                        std::int64_t id, std::int64_t takeover, Context context) {
  std::optional<Decision> decision;
  std::exception_ptr failure;
  try {
    decision = co_await computerDecision(*computers->seats[seat], context);
  } catch (...) {
    failure = std::current_exception();
  }
  auto self = weak.lock();
  if (!self) co_return;
  auto& pending = self->_seats[seat].pending;
  if (!pending || pending->id != id || pending->takeover != takeover) co_return;  // answered or called off
  if (failure) {
    Completion<Decision> done = pending->done;
    pending.reset();
    done.fail(failure);
    co_return;
  }
  self->_settle(seat, id, std::move(*decision));
}

void Table::_armTurnClock(int seat, std::int64_t ms) {
  Seat& s = _seats[seat];
  const std::int64_t id = s.pending->id;
  s.turnClockUntil = _executor.nowMs() + ms;
  std::weak_ptr<Table> weak = weak_from_this();
  s.turnClock = _executor.postAfter(ms, [weak, seat, id] {
    if (auto table = weak.lock()) table->_turnTimedOut(seat, id);
  });
}

// The person let the clock run out: the computer answers this one question at
// the table's strength; three in a row and the seat counts as away.
void Table::_turnTimedOut(int seat, std::int64_t id) {
  Seat& s = _seats[seat];
  if (_closing || !s.pending || s.pending->id != id || s.pending->takeover) return;
  if (s.away) return _startTakeOver(seat);  // counted as away already
  ++s.timeouts;
  if (_options.counters) ++_options.counters->takeovers;
  logLine("table " + _options.code + ": seat " + std::to_string(seat) + " ran out of time (" +
          std::to_string(s.timeouts) + " in a row)");
  if (s.timeouts >= kTimeoutsUntilAway) {
    s.away = true;
    logLine("table " + _options.code + ": seat " + std::to_string(seat) + " counts as away");
    _sendRoomState();
  }
  _startTakeOver(seat);
}

// The first answer to a request wins, the person's or the computer's.
void Table::_settle(int seat, std::int64_t id, Decision decision) {
  auto& pending = _seats[seat].pending;
  if (!pending || pending->id != id) return;
  _seats[seat].turnClock.cancel();
  Completion<Decision> done = pending->done;
  pending.reset();
  done.complete(std::move(decision));
}

std::optional<std::string> Table::_invalidAnswer(const Pending& pending, const ClientMessage& answer) const {
  if (const auto* w = std::get_if<TakeWidowAnswer>(&answer)) {
    if (!std::holds_alternative<WidowContext>(pending.context)) return "a widow answer to another question";
    (void)w;
    return std::nullopt;
  }
  if (const auto* d = std::get_if<DiscardAnswer>(&answer)) {
    const auto* c = std::get_if<DiscardContext>(&pending.context);
    if (!c) return "a put-back to another question";
    if (const auto why = putBackRefusal(c->hand, d->cards, c->rules)) {
      return *why == PutBackRefusal::wrongCount ? "wrong number of cards put back" : "put back a card not in the hand";
    }
    return std::nullopt;
  }
  const auto& p = std::get<PlayAnswer>(answer);
  const auto* c = std::get_if<PlayContext>(&pending.context);
  if (!c) return "a card to another question";
  if (!contains(c->legal, p.card)) return "a card that may not be played now";
  return std::nullopt;
}

namespace {
std::int64_t answerId(const ClientMessage& answer) {
  return std::visit(
      [](const auto& m) -> std::int64_t {
        if constexpr (requires { m.id; }) return m.id;
        return -1;
      },
      answer);
}
}  // namespace

bool Table::answersOpenRequest(const Peer& peer, const ClientMessage& answer) const {
  const int seat = _seatOf(peer);
  if (seat < 0) return false;
  const auto& pending = _seats[seat].pending;
  return pending && answerId(answer) == pending->id && !_invalidAnswer(*pending, answer);
}

void Table::answer(Peer& peer, const ClientMessage& answer) {
  const int seat = _seatOf(peer);
  if (seat < 0) return _sendError(peer, ErrorCode::notInRoom, "You have no seat at a table");
  Seat& s = _seats[seat];
  if (s.away) {
    // Away after time-outs (a connected seat is away for no other reason),
    // and answering again: the seat is the person's once more.
    s.away = false;
    logLine("table " + _options.code + ": seat " + std::to_string(seat) + " is back");
    _sendRoomState();
  }
  const auto& pending = s.pending;
  const std::int64_t id = answerId(answer);
  if (!pending || id != pending->id) {
    // Usually a late answer that crossed the computer's: the question it
    // answers was settled already, and only the open one may be answered.
    logLine("table " + _options.code + ": seat " + std::to_string(seat) + " answered request " + std::to_string(id) +
            (pending ? ", not the open " + std::to_string(pending->id) : ", none is open") + "; refused");
    if (!pending) return _sendError(peer, ErrorCode::notYourTurn, "Nothing is asked of your seat");
    return _sendError(peer, ErrorCode::illegalMove, "No such question for your seat");
  }
  if (auto why = _invalidAnswer(*pending, answer)) return _sendError(peer, ErrorCode::illegalMove, *why);
  Decision decision = std::visit(
      [](const auto& m) -> Decision {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, TakeWidowAnswer>) return TakeWidowDecision{m.take};
        else if constexpr (std::is_same_v<M, DiscardAnswer>) return DiscardDecision{m.cards};
        else if constexpr (std::is_same_v<M, PlayAnswer>) return PlayDecision{m.card};
        else return TakeWidowDecision{};
      },
      answer);
  s.timeouts = 0;
  _settle(seat, id, std::move(decision));
}

// ----- events -----

void Table::_emit(int seat, const GameEvent& event) {
  std::string frame = encode(GameEventMsg{event});
  Seat& s = _seats[seat];
  if (s.peer) s.peer->send(frame);
  s.roundLog.push_back(std::move(frame));
}

void Table::_emitAll(const GameEvent& event) {
  const std::string frame = encode(GameEventMsg{event});
  for (Seat& s : _seats) {
    if (s.peer) s.peer->send(frame);
    s.roundLog.push_back(frame);
  }
}

Task<> Table::Feed::onDeal(Deal deal) {
  _table._progress();
  _scored = false;
  _points = {0, 0, 0};
  _putBackPoints = 0;
  for (int i = 0; i < 3; ++i) {
    _table._seats[i].roundLog.clear();
    _table._emit(i, DealEvent{deal.hands[i], _table._engine->round()});
  }
  co_return;
}

Task<> Table::Feed::onWidowOwner(int owner, CardList widow) {
  _soloist = owner;
  for (int i = 0; i < 3; ++i) {
    _table._emit(i, WidowOwnerEvent{owner, i == owner ? std::optional<CardList>(widow) : std::nullopt});
  }
  _widowPoints = cardPoints(widow);
  co_return;
}

Task<> Table::Feed::onWidowDecision(int owner, bool take, SeatPoints points) {
  _take = take;
  _points = points;
  // A refused widow's points are public; a taken widow is known only to its owner.
  for (int i = 0; i < 3; ++i) {
    _table._emit(i, WidowDecisionEvent{owner, take, !take || i == owner ? _widowPoints : 0});
  }
  co_return;
}

Task<> Table::Feed::onDiscard(int owner, CardList cards, SeatPoints points) {
  _points = points;
  _putBackPoints = cardPoints(cards);
  // The put-back, cards and points, is the soloist's alone until the round's result.
  for (int i = 0; i < 3; ++i) {
    const bool own = i == owner;
    _table._emit(i, DiscardEvent{owner, own ? std::optional<CardList>(cards) : std::nullopt, own ? _putBackPoints : 0});
  }
  co_return;
}

Task<> Table::Feed::onRoles(int soloist) {
  std::vector<int> defenders;
  for (int i = 0; i < 3; ++i) {
    if (i != soloist) defenders.push_back(i);
  }
  _table._emitAll(RolesEvent{soloist, defenders});
  co_return;
}

Task<> Table::Feed::onTrickStart(int leader, int trickIndex) {
  _table._emitAll(TrickStartEvent{leader, trickIndex});
  co_return;
}

Task<> Table::Feed::onCardPlayed(int seat, Card card, const Trick&) {
  _table._emitAll(CardPlayedEvent{seat, card});
  co_return;
}

Task<> Table::Feed::onTrickWon(int winner, int trickPoints, SeatPoints points) {
  _points = points;
  _table._emitAll(TrickWonEvent{winner, trickPoints});
  co_return;
}

Task<> Table::Feed::onRoundFinished() {
  if (!_scored) _table._emitAll(RoundFinishedEvent{_soloist, _take, {_points.begin(), _points.end()}});
  co_return;
}

Task<> Table::Feed::onRoundScored(RoundRecord record) {
  _scored = true;
  for (auto& seat : _table._computers->seats) {
    if (seat) seat->setMarks(record.marksAfter);
  }
  _table._emitAll(RoundScoredEvent{record});
  co_return;
}

}  // namespace tolvan::server
