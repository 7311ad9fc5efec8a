/*
 * Runs one coroutine, _pump, that takes server messages from a queue in arrival order and finishes
 * each before the next. _handle rotates seats to local ones and sends an event to its _show
 * overload or a request to _onRequest. While a question is open the coroutine waits inside
 * _onRequest, so deliver, which runs outside it, must withdraw the question before a newer event
 * can be shown. The handlers share the known-card mask, the current trick, the points and the
 * record of the person's last answer. They check input first and throw ProtocolException, which
 * costs only that message.
 */
#include "net/network_driver.h"

#include <QDebug>

#include "game/prompts.h"
#include "game/tolvan.h"
#include "net/game_client.h"

namespace tolvan {

namespace {
// Reads the list by fixed index, so any length but three throws here instead of reading past its
// end. The list must already be in local seat order.
Marks marksOf(const std::vector<int>& list) {
  if (list.size() != 3) throw ProtocolException("expected three marks");
  return {list[0], list[1], list[2]};
}

SeatPoints pointsOf(const std::vector<int>& list) {
  if (list.size() != 3) throw ProtocolException("expected three points");
  return {list[0], list[1], list[2]};
}

QString cardText(Card card) { return QString::number(card.number()); }

// A frame that contradicts the rules or the table is an input error: its
// handling stops before anything moves, and the chain logs and drops it.
void require(bool ok, const char* what) {
  if (!ok) throw ProtocolException(what);
}

// Takes both lists by value because it sorts them: the callers' lists keep their order, and the
// same cards picked in another order still count as equal.
bool sameCards(CardList a, CardList b) {
  auto byNumber = [](Card x, Card y) { return x.number() < y.number(); };
  std::sort(a.begin(), a.end(), byNumber);
  std::sort(b.begin(), b.end(), byNumber);
  return a == b;
}

// True for exactly size different cards. Each card sets its bit in seen, so with the numbers 4, 9,
// 4 the third card finds its bit set and the result is false.
bool fits(const CardList& cards, int size) {
  if (static_cast<int>(cards.size()) != size) return false;
  CardMask seen = 0;
  for (Card card : cards) {
    const CardMask bit = cardBit(card);
    if (seen & bit) return false;
    seen |= bit;
  }
  return true;
}
}  // namespace

NetworkMatchDriver::NetworkMatchDriver(ComputerName computerName, GameClient& client, Tolvan& game, int mySeat,
                                       GameRules rules, Executor& executor)
    : _computerName(std::move(computerName)),
      _client(client),
      _game(game),
      _mySeat(mySeat),
      _rules(std::move(rules)),
      _executor(executor) {
  // Started in the body because _pump works with the members set above. The header declares _chain
  // last, so it is also the first member to go.
  _chain = OwnedTask(_pump());
}

NetworkMatchDriver::~NetworkMatchDriver() {
  // Disposing first empties the queue and restores the pace while the game is still there; only
  // then is the coroutine released.
  dispose();
  _chain.reset();
}

// Besides queueing, this does at once what cannot wait for its turn in the queue: withdrawing
// questions and adjusting the lag budget.
void NetworkMatchDriver::deliver(ServerMessage message) {
  if (_disposed) return;
  if (std::holds_alternative<ResyncStartMsg>(message)) {
    // A rejoin: whatever was asked before may have been answered by the
    // computer since; the server asks again after the catch-up if it still waits.
    std::erase_if(_queue, [](const Queued& q) { return std::holds_alternative<DecisionRequestMsg>(q.message); });
    // Ends the wait in _onRequest through QuestionWithdrawn. The id is not added to _settled, so
    // the same request may be asked again after the catch-up.
    if (_pendingId) _game.withdrawQuestion();
  } else if (const auto* event = std::get_if<GameEventMsg>(&message)) {
    if (const auto* turn = std::get_if<TurnEvent>(&event->event)) {
      // A short clock leaves the window less time to lag behind.
      if (turn->deadlineMs && *turn->deadlineMs > 0) _lagBudgetMs = std::min(kMostLagMs, *turn->deadlineMs / 8);
    } else {
      // The match moves on only once the question before was settled: by the
      // person's answer or by the server's. Nothing may answer it any more.
      _settleQuestions();
    }
  }
  // Two clocks are noted: the executor's milliseconds decide about hurrying, the steady clock only
  // feeds the lags() figures.
  _queue.push_back({std::move(message), _executor.nowMs(), SteadyClock::now()});
  // _pump may not have resumed yet when a second message arrives, so a completion that is already
  // done is left alone.
  if (_wake && !_wake->isDone()) _wake->complete();
}

// Covers both places a question can be: requests still in the queue, which _onRequest will drop by
// their id, and the one on screen, which is withdrawn. It runs before the new event is queued, so
// only requests older than that event are settled.
void NetworkMatchDriver::_settleQuestions() {
  for (const Queued& queued : _queue) {
    if (const auto* request = std::get_if<DecisionRequestMsg>(&queued.message)) {
      _settled.insert(requestBase(request->request).id);
    }
  }
  if (_pendingId) {
    _settled.insert(*_pendingId);
    _game.withdrawQuestion();
  }
}

void NetworkMatchDriver::dispose() {
  if (_disposed) return;
  // Set before the rest, so a later deliver or a second dispose returns at once.
  _disposed = true;
  _executor.close();
  _queue.clear();
  _hurrying = false;
  // Comes after _hurrying is cleared, because the pace is the two flags joined by "or"; this call
  // then sets the game back to its normal pace. It uses the game, so the driver must be disposed
  // before the game is destroyed, as OnlineSession::_dropGame does.
  _setCatchingUp(false);
}

// One message after another; nothing is handled before the table exists.
Task<> NetworkMatchDriver::_pump() {
  Completion<void> loaded = _game.loadedCompletion();
  co_await loaded;
  for (;;) {
    // Checked again after every wake-up, so the front of the queue is read only when there is one.
    while (_queue.empty()) {
      _wake.emplace(_executor);
      Completion<void> wake = *_wake;
      co_await wake;
    }
    Queued next = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    // Measured afresh for each message. With a budget of 2500 ms, one that waited 2500 ms still
    // runs at the normal pace and one that waited 2501 ms is hurried.
    _hurrying = _executor.nowMs() - next.arrivedMs > _lagBudgetMs;
    _hurried += _hurrying;
    _applyPace();
    if (std::holds_alternative<GameEventMsg>(next.message) || std::holds_alternative<DecisionRequestMsg>(next.message)) {
      _lags.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - next.arrived).count());
    }
    try {
      // An exception from the handler surfaces at the await below. PromptAbandoned ends the loop
      // for good; any other standard exception is logged and the next message is taken.
      Task<> handling = _handle(std::move(next.message));
      co_await std::move(handling);
    } catch (const PromptAbandoned&) {
      _busy = false;
      co_return;  // the game is being left
    } catch (const std::exception& e) {
      qDebug().noquote() << "NetworkMatchDriver: " + QString::fromUtf8(e.what());
    }
    _busy = false;
    // With messages still queued the flag is left to the next round of the loop, which works it
    // out again; with none left it must be cleared here, or the table would stay at the zero pace
    // until the next message.
    if (_hurrying && _queue.empty()) {
      _hurrying = false;
      _applyPace();
    }
  }
}

Task<> NetworkMatchDriver::_handle(ServerMessage message) {
  // OnlineSession::localName goes the other way with (local + _mySeat) % 3. With _mySeat 2, server
  // seats 2, 0 and 1 are local seats 0, 1 and 2.
  const SeatMap toLocal = seatRotation(_mySeat);
  if (auto* room = std::get_if<RoomStateMsg>(&message)) {
    for (const SeatDto& seat : room->seats) {
      const int local = toLocal(seat.seat);
      _game.renameSeat(local, seat.isAi ? _computerName(local) : QString::fromStdString(seat.name));
    }
  } else if (auto* resync = std::get_if<ResyncStartMsg>(&message)) {
    // Answers and plays remembered from before the break are cleared with this, so a decision
    // replayed now is not compared with an old answer.
    _setCatchingUp(true);
    _awayPlays.clear();
    _requestHandled = false;
    _personsAnswer.reset();
    if (TableObserver* observer = _game.observer()) observer->forgetOwnCard();
    std::vector<RoundRecord> history;
    for (const RoundRecord& record : resync->history) history.push_back(mapRecordSeats(record, toLocal));
    // The server's records replace the ones held, so rounds known before the break are not listed
    // twice. Later pieces are appended to these.
    _history = std::move(history);
    _resyncRounds = resync->rounds;
    _game.restoreMarks(marksOf(mapSeatList(resync->marks, toLocal)));
  } else if (auto* more = std::get_if<ResyncHistoryMsg>(&message)) {
    // A long match's records come in pieces after the start of the catch-up.
    require(_catchingUp && _resyncRounds, "round records outside a catch-up");
    std::vector<RoundRecord> records;
    for (const RoundRecord& record : more->history) records.push_back(mapRecordSeats(record, toLocal));
    // Checked before the insert, so a piece that is too long is dropped whole: with 12 announced
    // and 10 held, a piece of 3 would make 13 and adds nothing.
    require(_history.size() + records.size() <= static_cast<std::size_t>(*_resyncRounds),
            "more round records than the catch-up announced");
    _history.insert(_history.end(), records.begin(), records.end());
  } else if (std::holds_alternative<ResyncEndMsg>(message)) {
    // Missing records are only logged. The catch-up must still end, or the table would stay at the
    // zero pace.
    if (_resyncRounds && _history.size() != static_cast<std::size_t>(*_resyncRounds)) {
      qDebug().noquote() << "NetworkMatchDriver: the catch-up ended without all its round records";
    }
    _resyncRounds.reset();
    _setCatchingUp(false);
    ++_catchUps;
    // _liveRound is empty until a round has been dealt outside a catch-up, and such a driver
    // reports nothing.
    if (_liveRound && !_awayPlays.empty() && onPlayedForYou) onPlayedForYou(_awayPlays);
    _awayPlays.clear();
  } else if (auto* request = std::get_if<DecisionRequestMsg>(&message)) {
    Task<> answering = _onRequest(mapSeats(request->request, toLocal));
    co_await std::move(answering);
  } else if (auto* event = std::get_if<GameEventMsg>(&message)) {
    Task<> replaying = _replay(mapSeats(event->event, toLocal));
    co_await std::move(replaying);
  }
}

// Every card outside the hand gets some place, so that a real card can later be swapped in from
// wherever it lies. For a hand of seven, the others at index 0 to 6 go to seat 1, 7 to 13 to seat
// 2, and those from 14 on to the widow.
Deal NetworkMatchDriver::placeholderDeal(const CardList& hand) {
  Deal deal;
  deal.hands[0] = hand;
  CardList others;
  for (Card card : kCanonicalCards) {
    if (std::find(hand.begin(), hand.end(), card) == hand.end()) others.push_back(card);
  }
  const std::size_t perSeat = hand.size();
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i < perSeat) deal.hands[1].push_back(others[i]);
    else if (i < 2 * perSeat) deal.hands[2].push_back(others[i]);
    else deal.widow.push_back(others[i]);
  }
  return deal;
}

// One handler per kind of event, each awaiting what the table shows of it.
Task<> NetworkMatchDriver::_replay(GameEvent event) {
  Task<> shown = std::visit([this](const auto& e) { return _show(e); }, event);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const DealEvent& deal) {
  // Comes before any reset, so a bad deal leaves the round's state as it was.
  require(fits(deal.hand, _rules.cardsPerHand), "a dealt hand that does not fit the rules");
  _trick.reset();
  // A card's bit here means its place is real. The person's own hand is marked below; the rest
  // stay unmarked and may be swapped about by _ensureCardAt.
  _known = 0;
  _playedInRound = 0;
  _round = deal.round;
  _points = {0, 0, 0};
  if (!_catchingUp) _liveRound = _round;
  for (Card card : deal.hand) _markKnown(card);
  _game.table()->setActiveSeat(std::nullopt);
  TableObserver& observer = *_game.observer();
  observer.setHandsKnown(false);  // the other hands are stand-ins
  Task<> dealing = observer.onDeal(placeholderDeal(deal.hand));
  co_await std::move(dealing);
}

Task<> NetworkMatchDriver::_show(const WidowOwnerEvent& owner) {
  CardList widow;
  if (owner.widow) {
    require(fits(*owner.widow, _rules.widowSize), "a widow that does not fit the rules");
    // The whole widow is checked before the first swap, so a bad card cannot leave the table half
    // changed.
    for (Card card : *owner.widow) require(!_inPersonsHand(card), "a widow card in the person's hand");
    for (Card card : *owner.widow) {
      // Each card is marked right after it is placed; unmarked, it could be taken for a
      // placeholder and swapped out again by the next card.
      _ensureCardAt(card, place::kWidow);
      _markKnown(card);
    }
    widow = *owner.widow;
  } else {
    // A widow the server keeps hidden is shown with the placeholders lying there.
    widow = _game.table()->cardsAt(place::kWidow);
  }
  Task<> shown = _game.observer()->onWidowOwner(owner.seat, widow);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const WidowDecisionEvent& decision) {
  // The server tells each event's points: a refused widow's are the owner's.
  _checkAnsweredForYou(decision);
  // A taken widow adds nothing here; the points of the put-back are added by the DiscardEvent
  // handler.
  if (!decision.taken) _points[decision.seat] += decision.points;
  Task<> shown = _game.observer()->onWidowDecision(decision.seat, decision.taken, _points);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const DiscardEvent& discard) {
  CardTable& table = *_game.table();
  if (discard.cards) {
    // Runs before any card moves and needs the picks still in their place, since it accepts the
    // person's cards from the hand or from the picks.
    _checkPutBack(discard.seat, *discard.cards);
    if (discard.seat != 0) {
      for (Card card : *discard.cards) _ensureCardAt(card, discard.seat);
    } else {
      // Picks of an answer the server did not take go back to the hand.
      for (Card card : table.cardsAt(place::kPicked)) {
        // If the person picked A, B and C but the server put back A, B and D, only C returns to
        // the hand.
        if (std::find(discard.cards->begin(), discard.cards->end(), card) == discard.cards->end()) {
          table.returnToHand(card);
        }
      }
    }
  } else {
    require(discard.seat != 0, "the person's own put-back without its cards");
  }
  _checkAnsweredForYou(discard);
  const CardList cards = discard.cards ? *discard.cards : _placeholdersIn(discard.seat);
  for (Card card : cards) _markKnown(card);
  _points[discard.seat] += discard.points;
  Task<> shown = _game.observer()->onDiscard(discard.seat, cards, _points);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const RolesEvent& roles) {
  Task<> shown = _game.observer()->onRoles(roles.soloistSeat);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const TrickStartEvent& start) {
  // A trick that was opened but has no card yet may be replaced; one with cards must first be
  // cleared by its TrickWonEvent.
  require(!_trick || _trick->plays.empty(), "a new trick before the last one was won");
  _trick = Trick{start.leader, _rules, {}};
  Task<> shown = _game.observer()->onTrickStart(start.leader, start.trickIndex);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const CardPlayedEvent& played) {
  // Must precede the changes below: once the card's bit is in _playedInRound, the check would
  // refuse the card as played twice.
  _checkPlay(played.seat, played.card);
  _checkAnsweredForYou(played);
  _playedInRound |= cardBit(played.card);
  if (played.seat != 0) {
    _ensureCardAt(played.card, played.seat);
    _markKnown(played.card);
  }
  // A play that arrives without a trick start opens the trick itself, with its seat as the leader.
  if (!_trick) _trick = Trick{played.seat, _rules, {}};
  _trick->add(played.seat, played.card);
  _played.push_back({played.seat, played.card});
  // A card the person answered with before the break is replayed too, and is not counted as the
  // computer's. The round is part of the key because the same card number comes back in later
  // rounds.
  if (_catchingUp && played.seat == 0 && !_personPlays.contains({_round, played.card.number()})) {
    _awayPlays.push_back(played.card);
  }
  const Trick trick = *_trick;
  Task<> shown = _game.observer()->onCardPlayed(played.seat, played.card, trick);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const TrickWonEvent& won) {
  _points[won.seat] += won.points;
  Task<> shown = _game.observer()->onTrickWon(won.seat, won.points, _points);
  co_await std::move(shown);
  // Cleared only after the win has been shown. Left in place, a full trick would make _checkPlay
  // refuse the next card as a fourth.
  _trick.reset();
}

Task<> NetworkMatchDriver::_show(const RoundFinishedEvent& finished) {
  // The round's totals, the soloist's put-back included, which a defender
  // learns only now.
  _points = pointsOf(finished.pointsPerSeat);
  TableObserver& observer = *_game.observer();
  observer.showTotals(_points);
  Task<> shown = observer.onRoundFinished();
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const RoundScoredEvent& scored) {
  _history.push_back(scored.record);
  Task<> shown = _game.observer()->onRoundScored(scored.record);
  co_await std::move(shown);
}

Task<> NetworkMatchDriver::_show(const MatchFinishedEvent& finished) {
  // Built first, so a mark list of the wrong length throws before the table changes.
  const MatchResult result{finished.tolvan, marksOf(finished.marks)};
  _game.table()->setActiveSeat(std::nullopt);
  Task<> shown = _game.observer()->onRoundFinished();
  co_await std::move(shown);
  _game.finish(result);
}

Task<> NetworkMatchDriver::_show(const TurnEvent& turn) {
  if (turn.seat != 0) _game.table()->setActiveSeat(turn.seat);
  co_return;
}

Task<> NetworkMatchDriver::_onRequest(AnyRequest request) {
  const std::int64_t id = requestBase(request).id;
  if (_pendingId == id) co_return;
  // erase both tests and uses up the id: it returns 1 only when the id was settled.
  if (_settled.erase(id)) {
    // The server decided before the window could ask: nothing to answer.
    _requestHandled = true;
    // With a request handled and no answer kept, the decision that follows is reported as made in
    // the person's place.
    _personsAnswer.reset();
    co_return;
  }
  // The same request again means the answer has to be repeated: the stored one is sent without
  // asking a second time.
  if (_lastAnsweredId == id && _lastAnswer) {
    _client.send(*_lastAnswer);
    co_return;
  }
  // Every context is read and checked before the person is asked, so a bad
  // request leaves nothing pending.
  std::optional<WidowContext> widowContext;
  std::optional<DiscardContext> discardContext;
  std::optional<PlayContext> playContext;
  if (auto* widow = std::get_if<TakeWidowRequest>(&request)) {
    widowContext = widow->toContext();
  } else if (auto* discard = std::get_if<DiscardRequest>(&request)) {
    discardContext = discard->toContext(_rules);
    require(static_cast<int>(discard->hand.size()) >= _rules.widowSize, "a put-back request with too few cards");
    for (Card card : discard->hand) {
      // Cards already picked count as held too, whereas a play request below accepts only cards
      // lying in the hand.
      require(_inPersonsHand(card), "a put-back request for cards the person does not hold");
    }
  } else if (auto* play = std::get_if<PlayRequest>(&request)) {
    playContext = play->toContext(_rules);
    require(!play->legalCards.empty(), "a play request without a legal card");
    for (Card card : play->legalCards) require(_isAt(card, 0), "a play request for cards the person does not hold");
  }
  _pendingId = id;
  _asking = request;
  _requestHandled = true;
  _personsAnswer.reset();
  // Only a starting value: each of the three branches below replaces it with the real answer.
  ClientMessage answer = StartGame{};
  std::optional<Card> played;
  bool withdrawn = false;
  try {
    if (widowContext) {
      Task<bool> asking = _game.askTakeWidow(*widowContext);
      const bool take = co_await std::move(asking);
      answer = TakeWidowAnswer{id, take};
    } else if (discardContext) {
      Task<CardList> asking = _game.askDiscard(*discardContext);
      const CardList cards = co_await std::move(asking);
      answer = DiscardAnswer{id, cards};
    } else if (playContext) {
      Task<Card> asking = _game.askPlay(*playContext);
      const Card card = co_await std::move(asking);
      answer = PlayAnswer{id, card};
      played = card;
    }
  } catch (const QuestionWithdrawn&) {
    withdrawn = true;
  }
  _pendingId.reset();
  _asking.reset();
  // _requestHandled stays true and _personsAnswer stays empty, so the event that settled the
  // question is compared with no answer and gets reported. After a withdrawal by a resync, _handle
  // clears the flag instead.
  if (withdrawn) co_return;
  // Noted before the card is shown, so a later catch-up recognises the play as the person's own.
  if (played) _personPlays.insert({_round, played->number()});
  _lastAnsweredId = id;
  _lastAnswer = answer;
  _personsAnswer = answer;
  _client.send(answer);
  if (played) {
    // The card is shown without waiting for the server's echo, in the next free position: with two
    // cards in the trick it gets 2, counted from 0.
    const int position = _trick ? static_cast<int>(_trick->plays.size()) : 0;
    Task<> shown = _game.observer()->showOwnCard(*played, position);
    co_await std::move(shown);
  }
}

// A decision of the person's seat that is not the person's answer was the
// server's: the clock ran out, or the computer stood in for an away seat.
void NetworkMatchDriver::_checkAnsweredForYou(const WidowDecisionEvent& decision) {
  // Other seats' decisions, replayed ones and ones without a handled request leave the kept answer
  // untouched.
  if (decision.seat != 0 || !_answerPending()) return;
  const auto* take = _personsAnswer ? std::get_if<TakeWidowAnswer>(&*_personsAnswer) : nullptr;
  const bool same = take && take->take == decision.taken;
  // An empty optional settles the answer silently; a missing or different one becomes a report of
  // what the server decided.
  _settleAnswer(same ? std::nullopt
                     : std::optional(AnsweredForYou{
                           decision.taken ? AnsweredForYou::Kind::take : AnsweredForYou::Kind::refuse, {}}));
}

void NetworkMatchDriver::_checkAnsweredForYou(const DiscardEvent& discard) {
  if (discard.seat != 0 || !discard.cards || !_answerPending()) return;
  const auto* putBack = _personsAnswer ? std::get_if<DiscardAnswer>(&*_personsAnswer) : nullptr;
  // Compared without regard to order, since the server may list the put-back cards differently
  // from the way they were picked.
  const bool same = putBack && sameCards(putBack->cards, *discard.cards);
  _settleAnswer(same ? std::nullopt : std::optional(AnsweredForYou{AnsweredForYou::Kind::putBack, *discard.cards}));
}

void NetworkMatchDriver::_checkAnsweredForYou(const CardPlayedEvent& played) {
  if (played.seat != 0 || !_answerPending()) return;
  const auto* play = _personsAnswer ? std::get_if<PlayAnswer>(&*_personsAnswer) : nullptr;
  const bool same = play && play->card == played.card;
  _settleAnswer(same ? std::nullopt : std::optional(AnsweredForYou{AnsweredForYou::Kind::play, {played.card}}));
}

// A decision of the person's seat has shown: what they answered is settled,
// and one the server made in their place is reported.
void NetworkMatchDriver::_settleAnswer(const std::optional<AnsweredForYou>& made) {
  // Cleared before the callback runs, and also when nothing is reported, so one answer is compared
  // with one decision only.
  _requestHandled = false;
  _personsAnswer.reset();
  if (made && onAnsweredForYou) onAnsweredForYou(*made);
}

void NetworkMatchDriver::_checkPlay(int seat, Card card) const {
  if (_trick) {
    require(!_trick->complete(), "a fourth card in one trick");
    for (const PlayedCard& play : _trick->plays) require(play.seat != seat, "a seat played twice to one trick");
  }
  require(!(_playedInRound & cardBit(card)), "a card played twice in one round");
  if (seat == 0) {
    // The person's own card may have left the hand already, shown by _onRequest before the echo
    // came; the echo of exactly that card is accepted.
    const std::optional<Card> shown = _game.observer()->ownCardShown();
    require(_isAt(card, 0) || shown == card, "the person played a card they do not hold");
  } else {
    require(!_inPersonsHand(card), "another seat played a card of the person's hand");
  }
}

void NetworkMatchDriver::_checkPutBack(int seat, const CardList& cards) const {
  require(fits(cards, _rules.widowSize), "a put-back that does not fit the rules");
  for (Card card : cards) {
    if (seat == 0) require(_inPersonsHand(card), "the person put back a card they do not hold");
    else require(!_inPersonsHand(card), "another seat put back a card of the person's hand");
  }
}

bool NetworkMatchDriver::_isAt(Card card, int place) const { return _game.table()->placeOf(card) == place; }

// In the hand, or picked to be put back and waiting for the server's echo.
bool NetworkMatchDriver::_inPersonsHand(Card card) const { return _isAt(card, 0) || _isAt(card, place::kPicked); }

// Swapping keeps the number of cards at both places. If seat 1 plays a card that was dealt to seat
// 2 as a placeholder, an unmarked card of seat 1 goes to seat 2 in exchange. Marked cards are
// never given away, and with no unmarked one left the miss is logged and nothing moves.
void NetworkMatchDriver::_ensureCardAt(Card card, int place) {
  CardTable& table = *_game.table();
  if (table.placeOf(card) == place) return;
  for (Card candidate : table.cardsAt(place)) {
    if (candidate != card && !_isKnown(candidate)) {
      table.swapCards(card, candidate);
      return;
    }
  }
  qDebug().noquote() << "NetworkMatchDriver: no placeholder at seat " + QString::number(place) + " for " +
                            cardText(card);
}

// Picks up to three cards to stand for a hidden put-back, unmarked ones first. With two unmarked
// cards at the seat, one marked card fills the third place; a seat with fewer than three cards
// gives what it has.
CardList NetworkMatchDriver::_placeholdersIn(int seat) const {
  const CardList atSeat = _game.table()->cardsAt(seat);
  CardList chosen;
  for (Card card : atSeat) {
    if (!_isKnown(card)) chosen.push_back(card);
  }
  for (Card card : atSeat) {
    if (chosen.size() >= 3) break;
    if (std::find(chosen.begin(), chosen.end(), card) == chosen.end()) chosen.push_back(card);
  }
  CardList shown;
  for (std::size_t i = 0; i < chosen.size() && i < 3; ++i) shown.push_back(chosen[i]);
  return shown;
}

void NetworkMatchDriver::_setCatchingUp(bool on) {
  _catchingUp = on;
  _applyPace();
}

// Catching up after a rejoin and hurrying after a lag both run at the zero pace.
void NetworkMatchDriver::_applyPace() { _game.setCatchingUp(_catchingUp || _hurrying); }

}  // namespace tolvan
