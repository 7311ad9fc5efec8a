// Taps and drags on the table and the discard picks. Points are in the
// scene's coordinates.
#include <utility>

#include "async/launch.h"
#include "core/game_audio.h"
#include "game/tolvan.h"

namespace tolvan {

DiscardPrompt* Tolvan::_discardPrompt() const {
  auto* discard = dynamic_cast<DiscardPrompt*>(_prompt.get());
  return discard && !discard->answered() ? discard : nullptr;
}

void Tolvan::tapDown(QPointF point) {
  if (!_table) return;
  clearFocus();
  _input.pressedCard.reset();
  // While an acknowledge notice waits, a tap belongs to the notice.
  if (_prompt && _prompt->kind() == PromptKind::acknowledge && !_prompt->answered()) return;
  if (!_discardPrompt() && !_playQuestion) return;
  if (CardComponent* card = _table->userCardAt(point.x(), point.y())) {
    _input.pointer = point;
    _input.pressedCard = card->card;
    _input.pressedAt = point;
    _table->raiseCard(card);
  } else if (CardComponent* picked = _discardPrompt() ? _table->pickedCardAt(point.x(), point.y()) : nullptr) {
    _input.pointer = point;
    _input.pressedPick = picked->card;
  }
}

void Tolvan::dragUpdate(QPointF point) {
  if (!_table || !_playQuestion) return;
  _input.pointer = point;
  // Up on the felt the card leaves the hand and follows the pointer; back
  // over the hand it returns and the gesture along the hand goes on.
  if (_controls.dragToTable && point.y() < _table->handTopY()) {
    if (!_table->lifted()) {
      CardComponent* card = _table->raised();
      if (!card && _input.pressedCard) card = _table->componentFor(*_input.pressedCard);
      // Held where the finger took it, or by its middle after a slide along the hand.
      const double s = _table->scale();
      const bool pressedHere = card && _input.pressedCard && card->card == *_input.pressedCard;
      _table->liftCard(card, pressedHere ? _input.pressedAt - card->pos() : QPointF(45 * s, 50 * s));
    }
    _table->moveLifted(point);
    return;
  }
  if (_table->lifted()) launch(_executor, _table->returnLifted());
  _table->raiseCard(_table->userCardAt(point.x(), point.y()));
}

void Tolvan::tapUp(QPointF point) { _release(point); }
void Tolvan::dragEnd() { _release(_input.pointer); }

void Tolvan::_release(std::optional<QPointF> point) {
  if (!_table) return;
  // A tap on a picked card puts it back into the hand.
  if (const std::optional<Card> pressed = std::exchange(_input.pressedPick, std::nullopt)) {
    CardComponent* under = point ? _table->pickedCardAt(point->x(), point->y()) : nullptr;
    if (under && under->card == *pressed) toggleDiscardPick(*pressed);
    return;
  }
  const std::optional<Card> pressed = std::exchange(_input.pressedCard, std::nullopt);
  if (CardComponent* lifted = _table->lifted()) {
    // Dropped on the felt: played when legal, else it flies back.
    const bool onFelt = point && point->y() < _table->handTopY();
    if (!(onFelt && tryPlay(lifted->card))) launch(_executor, _table->returnLifted());
    return;
  }
  CardComponent* raised = _table->raised();
  if (!raised) {
    // A tap on a card the rules refuse: the card shakes and says why.
    CardComponent* under = point ? _table->userCardAt(point->x(), point->y()) : nullptr;
    if (_playQuestion && under && pressed && under->card == *pressed) tryPlay(under->card);
    return;
  }
  bool done = false;
  if (point && _table->userCardAt(point->x(), point->y())) {
    if (DiscardPrompt* discard = _discardPrompt()) {
      const bool picked = std::find(_discardPicks.begin(), _discardPicks.end(), raised->card) != _discardPicks.end();
      if (!picked && static_cast<int>(_discardPicks.size()) < discard->count) {
        toggleDiscardPick(raised->card);
        done = true;
      }
    } else {
      done = _playCard(raised->card);
    }
  }
  if (!done && _table->raised()) _table->raiseCard(nullptr);
}

bool Tolvan::_playCard(Card card) {
  if (!_playQuestion || !_table || !_table->isLegal(card)) return false;
  auto question = *_playQuestion;
  _playQuestion.reset();
  showLastTrick(false);
  _table->setLegalCards({}, card);
  GameAudio::move(_table->pace());
  question.complete(card);
  _changed();
  return true;
}

void Tolvan::toggleDiscardPick(Card card) {
  DiscardPrompt* discard = _discardPrompt();
  if (!discard || !_table) return;
  auto* at = std::find(_discardPicks.begin(), _discardPicks.end(), card);
  if (at != _discardPicks.end()) {
    _discardPicks.erase(at);
    launch(_executor, _table->unpickForDiscard(card));
    _table->repositionPicks(_discardPicks);
  } else if (static_cast<int>(_discardPicks.size()) < discard->count) {
    _discardPicks.push_back(card);
    launch(_executor, _table->pickForDiscard(card, static_cast<int>(_discardPicks.size()) - 1));
  }
  _changed();
}

void Tolvan::confirmDiscard() {
  DiscardPrompt* discard = _discardPrompt();
  if (!discard || static_cast<int>(_discardPicks.size()) != discard->count) return;
  discard->confirm(_discardPicks);
}

}  // namespace tolvan
