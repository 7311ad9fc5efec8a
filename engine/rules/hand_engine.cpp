/*
 * Plays one round as a single coroutine that works on its own copy of the dealt hands. Each
 * decision is first sought in the replay queue and, when that gives none, asked of the seat's
 * controller; either way it joins the recorded list before the observer hears of it. Card points
 * gather per seat as the round goes, and the soloist's total against that of the other two becomes
 * the outcome.
 */
#include "rules/hand_engine.h"

#include <algorithm>

#include "rules/widow.h"

namespace tolvan {

// _hands copies from _deal, which must therefore stay declared before it. The hands shrink with
// play while _deal keeps the cards as dealt.
HandEngine::HandEngine(Seats controllers, Deal deal, Marks marks, GameObserver& observer, DecisionList replay,
                       int round, GameRules rules)
    : _controllers(controllers),
      _deal(std::move(deal)),
      _marks(marks),
      _observer(observer),
      _replay(replay.begin(), replay.end()),
      _round(round),
      _rules(rules),
      _hands(_deal.hands) {}

// The next replayed decision when it is of the expected kind. At the first
// mismatch the whole queue goes: from there on every decision is asked.
template <class D>
std::optional<D> HandEngine::_next() {
  if (_replay.empty()) return std::nullopt;
  if (const D* d = std::get_if<D>(&_replay.front())) {
    // Copied out first, because pop_front destroys the element d points to.
    D found = *d;
    _replay.pop_front();
    return found;
  }
  _replay.clear();
  return std::nullopt;
}

int highestDiamondHolder(const Hands& hands) {
  int holder = 0;
  int best = 0;
  for (int seat = 0; seat < 3; ++seat) {
    for (Card c : hands[seat]) {
      // Leaves the jack and queen out, so only numbers 1 to 4 compete: the ten (3) beats the king
      // (2). With no plain diamond in any hand, seat 0 is returned.
      if (c.suit == Suit::diamonds && !isTrump(c) && c.number() > best) {
        best = c.number();
        holder = seat;
      }
    }
  }
  return holder;
}

Task<HandOutcome> HandEngine::run() {
  const CardList widow = _deal.widow;
  co_await _observer.onDeal(_deal);

  const int owner = Widow::owner(_hands, widow);
  co_await _observer.onWidowOwner(owner, widow);

  bool take;
  if (auto replayed = _next<TakeWidowDecision>()) {
    take = replayed->take;
  } else {
    take = co_await _controllers[owner]->takeWidow(WidowContext{owner, _hands[owner], widow, _marks});
  }
  _record(TakeWidowDecision{take});
  _points = {0, 0, 0};
  if (!take) _points[owner] += cardPoints(widow);
  co_await _observer.onWidowDecision(owner, take, _points);

  if (take) {
    // Taken before the widow goes in, since the controller is shown the seven dealt cards apart
    // from the ten it now holds.
    const CardList dealtHand = _hands[owner];
    for (Card c : widow) _hands[owner].push_back(c);

    std::optional<CardList> cards;
    if (auto replayed = _next<DiscardDecision>()) {
      // A replayed put-back that the rules refuse comes from a damaged save
      // and would corrupt the round.
      if (!putBackRefusal(_hands[owner], replayed->cards, _rules)) {
        cards = replayed->cards;
      } else {
        _replay.clear();
      }
    }
    if (!cards) {
      cards = co_await _controllers[owner]->discard(DiscardContext{_hands[owner], dealtHand, widow, owner, _rules});
    }
    _record(DiscardDecision{*cards});
    for (Card c : *cards) {
      auto& hand = _hands[owner];
      if (auto it = std::find(hand.begin(), hand.end(), c); it != hand.end()) hand.erase(it);
    }
    _points[owner] += cardPoints(*cards);
    co_await _observer.onDiscard(owner, *cards, _points);
  }

  // Filled in rising seat order: soloist 1 gives {0, 2}.
  std::array<int, 2> defenders{};
  for (int seat = 0, i = 0; seat < 3; ++seat) {
    if (seat != owner) defenders[i++] = seat;
  }
  co_await _observer.onRoles(owner);

  // Found only now, so a diamond that was put back no longer counts.
  int leader = highestDiamondHolder(_hands);
  StaticVector<Trick, 8> completed;
  // The deal always gives seven cards a seat: that many tricks are played.
  const int tricks = static_cast<int>(_deal.hands[0].size());
  for (int t = 0; t < tricks; ++t) {
    Trick trick{leader, _rules, {}};
    co_await _observer.onTrickStart(leader, t);
    for (int j = 0; j < 3; ++j) {
      // Leader 2 gives the order 2, 0, 1.
      const int seat = (leader + j) % 3;
      const CardList legal = trick.plays.empty() ? _hands[seat] : legalFollows(_hands[seat], trick, _rules);

      std::optional<Card> card;
      if (auto replayed = _next<PlayDecision>()) {
        if (std::find(legal.begin(), legal.end(), replayed->card) != legal.end()) {
          card = replayed->card;
        } else {
          // An illegal card ends the replay, so this seat and every later one is asked.
          _replay.clear();
        }
      }
      if (!card) {
        card = co_await _controllers[seat]->play(
            PlayContext{seat, _hands[seat], trick, completed, legal, owner, _points, _rules, _hands});
      }
      _record(PlayDecision{*card});
      auto& hand = _hands[seat];
      if (auto it = std::find(hand.begin(), hand.end(), *card); it != hand.end()) hand.erase(it);
      trick.add(seat, *card);
      co_await _observer.onCardPlayed(seat, *card, trick);
    }
    const PlayedCard winner = *trick.winner();
    const int points = trick.points();
    _points[winner.seat] += points;
    co_await _observer.onTrickWon(winner.seat, points, _points);
    completed.push_back(trick);
    leader = winner.seat;
  }

  HandOutcome outcome{owner, take, _points[owner], _points[defenders[0]] + _points[defenders[1]], defenders};
  co_await _observer.onRoundFinished();
  co_return outcome;
}

}  // namespace tolvan
