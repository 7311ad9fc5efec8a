// The card table's flights: playing to the trick, collecting a trick, sweeping
// cards to a seat's pile, giving the widow, picking cards for the discard.
// Durations follow the pace the game gave the table (a flight, a gathering
// move); at the zero pace of a replay every card jumps.
#include <algorithm>

#include <QEasingCurve>
#include <QGraphicsScene>
#include <QVariantAnimation>

#include "async/completion.h"
#include "async/launch.h"
#include "table/card_table.h"

namespace tolvan {

// Carries cards from one place to another: a method notes where the card lies, changes its seat
// and order, lets the placers close up the hands, and then flies it from the noted point. Each
// flight gives a Completion that the coroutine awaits; in a group all flights start before the
// first is awaited, so they run side by side. Sweeps and the widow mark their cards as in transit,
// which keeps the placers off them, and set the final seat only after landing.
Completion<> CardTable::_moveTo(CardComponent* card, QPointF target, double seconds) {
  Completion<> done(_executor);
  // A full-size card ends at scale 1, whatever it started with; a fan card keeps its scale.
  const double targetScale = card->isFull() ? 1.0 : card->scale();
  // Jumps to the same end state a flight would reach and returns a completion already fulfilled,
  // so callers await it in the same way.
  if (_pace.still() || seconds <= 0) {
    card->setScale(targetScale);
    card->setPos(target);
    card->setLayoutY(target.y());
    done.complete();
    return done;
  }
  const QPointF from = card->pos();
  const double fromScale = card->scale();
  // The card is the animation's parent, so a card deleted in flight takes the animation with it.
  auto* flight = new QVariantAnimation(card);
  flight->setStartValue(0.0);
  flight->setEndValue(1.0);
  // Cutting to whole milliseconds could give 0, so a very short flight lasts 1 ms; 0.45 seconds
  // gives 450.
  flight->setDuration(std::max(1, static_cast<int>(seconds * 1000)));
  flight->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(flight, &QVariantAnimation::valueChanged, card, [=](const QVariant& v) {
    const double t = v.toDouble();
    // t is already eased: halfway through the time it is 0.875, so a flight from x 100 to 300 is
    // at 275.
    card->setPos(from + (target - from) * t);
    if (fromScale != targetScale) card->setScale(fromScale + (targetScale - fromScale) * t);
  });
  // Sets the exact end state before completing, so whoever waits finds the card landed. The lambda
  // completes its own copy of done, which must share its state with the one returned.
  QObject::connect(flight, &QVariantAnimation::finished, card, [=]() mutable {
    card->setScale(targetScale);
    card->setPos(target);
    card->setLayoutY(target.y());
    done.complete();
  });
  flight->start(QAbstractAnimation::DeleteWhenStopped);
  return done;
}

Task<> CardTable::_pause(std::int64_t ms) {
  if (ms <= 0) co_return;
  Completion<> done(_executor);
  _executor.postAfter(ms, [done]() mutable { done.complete(); });
  co_await done;
}

// Gives a point off the screen on the seat's side. At scale 1 on a 400 by 800 table, seat 0 gets
// (200, 935), seat 1 (-180, 0) and seat 2 (490, 0).
QPointF CardTable::_pileTarget(int seat) const {
  const double s = _layout.scale;
  switch (seat) {
    case 0:
      return {_layout.width / 2, _layout.height + 135 * s};
    case 1:
      return {-180 * s, 0};
    default:
      return {_layout.width + 90 * s, 0};
  }
}

Task<> CardTable::playToTrick(Card card, int position, std::optional<int> seat) {
  CardComponent* c = componentFor(card);
  if (!c) co_return;
  const QPointF from = c->pos();
  // Otherwise _placeUserHand would pull the card back to the pointer.
  if (_lifted == c) _lifted = nullptr;
  c->setFocusMark(false);
  c->playedBy = seat.value_or(-1);
  if (_raised && _raised != c) _raised->setUp(false);
  _raised = nullptr;
  // Must be read before setCardSize makes the card full size.
  const bool wasFan = !c->isFull();
  c->seat = place::kTrick;
  c->order = position;
  c->setZValue(300 + position);
  _tagTrickCard(c);
  c->setBackVisible(false);
  c->setDimmed(false);
  // The card may come from any hand, so both kinds are closed up.
  _placeUserHand();
  _placeOpponents();
  // Nothing stays legal after a play, which also ends the dimming until the next list arrives.
  setLegalCards({});
  // A fan card keeps its small size for the start of the flight and grows on the way.
  c->setScale(wasFan ? 0.3 : 1.0);
  c->setCardSize(true);
  c->setScale(wasFan ? 0.3 : 1.0);
  c->setPos(from);
  // A fan card grows from 0.3 to 1 along the way; at t 0.5 its scale is 0.65.
  co_await _moveTo(c, {_layout.trickCardX(position, 3), _layout.trickCardY()}, _pace.flightSeconds());
}

// Flies the trick to the winner's pile. The cards keep their trick seat until all have landed;
// _placeTrick then parks them with the other collected cards.
Task<> CardTable::collectTrick(int winner) {
  std::vector<Completion<>> flights;
  const auto trick = _inSeat(place::kTrick);
  for (CardComponent* c : trick) {
    c->playedBy = -1;
    c->setSeatTag({});
    flights.push_back(_moveTo(c, _pileTarget(winner), _pace.flightSeconds()));
  }
  for (auto& f : flights) co_await f;
  for (CardComponent* c : trick) c->seat = place::kCollected;
  _placeTrick();
}

// Gathers the cards face down in a row, waits, and sends them to the seat's pile. An empty list
// returns at once, without calling hold.
Task<> CardTable::sweepToSeat(CardList cards, int seat, Hold hold) {
  if (cards.empty()) co_return;
  std::vector<CardComponent*> moving;
  for (Card card : cards) {
    if (CardComponent* c = componentFor(card)) moving.push_back(c);
  }
  for (CardComponent* c : moving) {
    if (c == _raised) _raised = nullptr;
    // Set before the hands are placed below, so they close up without these cards.
    c->seat = place::kInTransit;
    c->setZValue(500);
    c->setUp(false);
    c->setDimmed(false);
    c->setBackVisible(true);
    c->setShadowOpacity(0.7);
    c->growToFullSize(_pace.still() ? 0 : _pace.gatherSeconds());
  }
  _placeUserHand();
  _placeOpponents();
  const int n = static_cast<int>(moving.size());
  std::vector<Completion<>> gathers;
  for (int i = 0; i < n; ++i) {
    // Spreads the row about the centre: with centre 200, a row width of 200 and a step of 60,
    // three cards start at 100, 160 and 220.
    const double x = _layout.centerX() - _layout.trickWidth(n) / 2 + i * _layout.trickCardStep(n);
    gathers.push_back(_moveTo(moving[i], {x, _layout.trickCardY()}, _pace.gatherSeconds()));
  }
  for (auto& g : gathers) co_await g;
  // A given hold decides how long the row stays and replaces the usual beat.
  if (hold) {
    co_await hold();
  } else {
    co_await _pause(_pace.beatMs);
  }
  std::vector<Completion<>> flights;
  for (CardComponent* c : moving) flights.push_back(_moveTo(c, _pileTarget(seat), _pace.flightSeconds()));
  for (auto& f : flights) co_await f;
  for (CardComponent* c : moving) c->seat = place::kCollected;
  positionElements();
}

Task<> CardTable::giveWidowTo(int seat) {
  const auto widow = _inSeat(place::kWidow);
  if (widow.empty()) co_return;
  std::vector<QPointF> from;
  for (CardComponent* c : widow) from.push_back(c->pos());
  // Learn each card's place in its new hand, then put it back where it lay.
  for (CardComponent* c : widow) c->seat = seat, c->order = 100 + c->order;
  _placeUserHand();
  _placeOpponents();
  std::vector<QPointF> to;
  std::vector<bool> small;
  for (CardComponent* c : widow) to.push_back(c->pos()), small.push_back(!c->isFull());
  for (std::size_t i = 0; i < widow.size(); ++i) {
    CardComponent* c = widow[i];
    // Taken out of the hand again, so the second placement closes it up until the cards land.
    c->seat = place::kInTransit;
    c->setZValue(600 + static_cast<double>(i));
    c->setCardSize(true);
    c->setBackVisible(!_widowRevealed);
    c->setPos(from[i]);
  }
  _placeUserHand();
  _placeOpponents();
  std::vector<Completion<>> flights;
  for (std::size_t i = 0; i < widow.size(); ++i) {
    widow[i]->setCardSize(true);
    flights.push_back(_moveTo(widow[i], to[i], _pace.flightSeconds()));
  }
  for (auto& f : flights) co_await f;
  for (CardComponent* c : widow) c->seat = seat;
  positionElements();
}

// Moves a hand card to the put-back slot given by index; the hand closes up before the flight
// begins.
Task<> CardTable::pickForDiscard(Card card, int index) {
  CardComponent* c = componentFor(card);
  if (!c) co_return;
  const QPointF from = c->pos();
  if (_raised) _raised->setUp(false);
  _raised = nullptr;
  c->seat = place::kPicked;
  c->order = index;
  // A picked card is no longer legal; unpickForDiscard adds it again.
  if (auto* at = std::find(_legal.begin(), _legal.end(), card); at != _legal.end()) _legal.erase(at);
  _placeUserHand();
  c->setZValue(400 + index);
  c->setBackVisible(false);
  c->setDimmed(false);
  c->setPos(from);
  co_await _moveTo(c, {_layout.discardPickX(index), _layout.trickCardY()}, _pace.flightSeconds());
  positionElements();
}

// Puts a pick back in the hand without a flight. The other picks keep their order, so a gap
// remains until repositionPicks.
Task<> CardTable::unpickForDiscard(Card card) {
  CardComponent* c = componentFor(card);
  if (!c) co_return;
  c->seat = 0;
  // The check keeps the card from being listed twice.
  if (!isLegal(card)) _legal.push_back(card);
  positionElements();
  co_return;
}

// Unlike unpickForDiscard this leaves the legal cards alone. A card already in the hand is left as
// it is.
void CardTable::returnToHand(Card card) {
  CardComponent* c = componentFor(card);
  if (!c || c->seat == 0) return;
  if (_lifted == c) _lifted = nullptr;
  c->seat = 0;
  c->playedBy = -1;
  c->setSeatTag({});
  positionElements();
}

// Numbers the picks by their index in the list, so picks left at 0 and 2 move to slots 0 and 1.
void CardTable::repositionPicks(const CardList& picks) {
  for (int i = 0; i < static_cast<int>(picks.size()); ++i) {
    if (CardComponent* c = componentFor(picks[i])) c->order = i;
  }
  positionElements();
}

}  // namespace tolvan
