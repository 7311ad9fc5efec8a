// The card table's answers to the person's input beyond taps: the keyboard's
// focus ring, a refused card's shake and reason, a card dragged onto the felt,
// the seats' name tags on the trick and the last trick's view.
#include <algorithm>

#include "table/card_table.h"

namespace tolvan {

namespace {
constexpr int kReasonMs = 1800;
}  // namespace

void CardTable::setFocusCard(std::optional<Card> card) {
  for (CardComponent* c : _cards) c->setFocusMark(card && c->card == *card);
}

std::optional<Card> CardTable::focusCard() const {
  for (CardComponent* c : _cards) {
    if (c->focusMarked()) return c->card;
  }
  return std::nullopt;
}

void CardTable::refuseCard(Card card, const QString& reason) {
  if (CardComponent* c = componentFor(card)) c->shake();
  if (reason.isEmpty()) return;
  _reason->show(reason);
  _reason->setPos(_layout.width / 2, handTopY() - _reason->plateHeight() / 2 - 8);
  _reasonTimer.cancel();
  if (_silenced) return;
  _reasonTimer = _executor.postAfter(kReasonMs, [this] { _reason->clear(); });
}

double CardTable::handTopY() const { return _layout.userHandY() - 32 * _layout.scale; }

void CardTable::liftCard(CardComponent* card, QPointF grab) {
  if (!card || card->seat != 0) return;
  if (_raised == card) {
    card->setUp(false);
    _raised = nullptr;
  }
  _lifted = card;
  _liftGrab = grab;
  _liftPos = card->pos();
  card->setFocusMark(false);
  card->setZValue(kLiftedZ);
}

void CardTable::moveLifted(QPointF point) {
  if (!_lifted) return;
  _liftPos = point - _liftGrab;
  _lifted->setPos(_liftPos);
}

Task<> CardTable::returnLifted() {
  CardComponent* c = std::exchange(_lifted, nullptr);
  if (!c || c->seat != 0) co_return;
  const QPointF from = c->pos();
  _placeUserHand();
  const QPointF target = c->pos();
  c->setPos(from);
  co_await _moveTo(c, target, _pace.flightSeconds());
}

void CardTable::_tagTrickCard(CardComponent* card) {
  const bool tagged = card->seat == place::kTrick && card->playedBy >= 0 && _look.trickSeats;
  card->setSeatTag(tagged ? _labels[card->playedBy]->name() : QString());
}

void CardTable::showLastTrick(const std::optional<LastTrickShown>& shown) {
  if (!shown) {
    _lastTrick->setVisible(false);
    return;
  }
  // Wide enough to cover the trick in progress underneath.
  _lastTrick->show(*shown, _layout.scale, _layout.trickWidth(3) + 40);
  _placeLastTrick();
}

void CardTable::_placeLastTrick() {
  if (!_lastTrick->isVisible()) return;
  // Over the trick row, kept below the scorepad's band and above the hand.
  const double half = _lastTrick->plateSize().height() / 2;
  const double centre = _layout.trickCardY() + _layout.cardHeight() / 2;
  _lastTrick->setPos(_layout.width / 2, std::clamp(centre, _layout.topBandHeight + half, std::max(
                                                                 _layout.topBandHeight + half, handTopY() - half)));
}

}  // namespace tolvan
