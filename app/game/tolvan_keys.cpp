// Keyboard play, refused cards and the look back at the last trick. The focus
// ring walks what the person may choose now; a card the rules refuse shakes
// and the rules engine's reason shows at the hand.
#include <algorithm>

#include "core/card_words.h"
#include "core/texts.h"
#include "game/tolvan.h"

namespace tolvan {

namespace {
// A press held this long is a hold: letting go hides the trick again.
constexpr std::int64_t kLastTrickHoldMs = 350;
}  // namespace

std::vector<Card> Tolvan::_focusCandidates() const {
  std::vector<Card> out;
  if (!_table) return out;
  const bool discarding = _discardPrompt() != nullptr;
  if (!discarding && !_playQuestion) return out;
  const bool legalOnly = _playQuestion && _look.highlightPlayable;
  for (CardComponent* c : _table->userHand()) {
    if (!legalOnly || _table->isLegal(c->card)) out.push_back(c->card);
  }
  // The picks follow the hand, in picking order: Enter there takes one back.
  if (discarding) out.insert(out.end(), _discardPicks.begin(), _discardPicks.end());
  return out;
}

void Tolvan::_refocus() {
  if (!_table || !_input.keyboardFocus) return;
  const std::vector<Card> candidates = _focusCandidates();
  if (candidates.empty()) {
    _table->setFocusCard(std::nullopt);
    return;
  }
  _input.focusIndex = std::clamp(_input.focusIndex, 0, static_cast<int>(candidates.size()) - 1);
  const Card card = candidates[_input.focusIndex];
  _table->setFocusCard(card);
  CardComponent* c = _table->componentFor(card);
  // The focused card rises as under a finger (the table raises legal cards only).
  _table->raiseCard(c && c->seat == 0 ? c : nullptr);
}

void Tolvan::moveFocus(int step) {
  if (!_table) return;
  const std::vector<Card> candidates = _focusCandidates();
  if (_input.keyboardFocus && !candidates.empty()) {
    const std::optional<Card> now = _table->focusCard();
    const auto at = now ? std::find(candidates.begin(), candidates.end(), *now) : candidates.end();
    if (at != candidates.end()) _input.focusIndex = static_cast<int>(at - candidates.begin()) + step;
  }
  _input.keyboardFocus = true;
  _refocus();
}

void Tolvan::activateFocus() {
  if (!_table || !_input.keyboardFocus) return;
  const std::optional<Card> card = _table->focusCard();
  if (!card) return;
  if (_discardPrompt()) {
    toggleDiscardPick(*card);
    _refocus();
  } else if (_playQuestion) {
    tryPlay(*card);
  }
}

void Tolvan::clearFocus() {
  _input.keyboardFocus = false;
  if (_table) _table->setFocusCard(std::nullopt);
}

bool Tolvan::tryPlay(Card card) {
  if (!_playQuestion || !_table) return false;
  if (_table->isLegal(card)) return _playCard(card);
  QString reason;
  if (_playContext && std::find(_playContext->hand.begin(), _playContext->hand.end(), card) != _playContext->hand.end()) {
    if (const auto refusal = playRefusal(_playContext->hand, _playContext->trick, _playContext->rules, card)) {
      reason = refusalText(*refusal, S::of());
    }
  }
  _table->refuseCard(card, reason);
  return false;
}

bool Tolvan::canShowLastTrick() const {
  return _table && _playQuestion && _observer && _observer->lastTrick().has_value();
}

void Tolvan::showLastTrick(bool shown) {
  if (!_table) return;
  if (!shown || !canShowLastTrick()) {
    if (_input.lastTrickShown) _table->showLastTrick(std::nullopt);
    _input.lastTrickShown = false;
    return;
  }
  const TableObserver::CompletedTrick& last = *_observer->lastTrick();
  LastTrickShown view;
  view.title = S::of().playLastTrick();
  for (const PlayedCard& play : last.trick.plays) {
    if (play.seat == last.winner) view.winner = static_cast<int>(view.plays.size());
    view.plays.emplace_back(play.card, _table->label(play.seat).name());
  }
  view.caption = _options.narrator ? _options.narrator->trickWon(last.winner, last.points) : QString();
  _table->showLastTrick(view);
  _input.lastTrickShown = true;
}

void Tolvan::pressLastTrick() {
  if (_input.lastTrickShown) {
    showLastTrick(false);
    _input.lastTrickPressedAt.reset();
    return;
  }
  showLastTrick(true);
  if (_input.lastTrickShown) _input.lastTrickPressedAt = _executor.nowMs();
}

void Tolvan::releaseLastTrick() {
  const std::optional<std::int64_t> pressedAt = std::exchange(_input.lastTrickPressedAt, std::nullopt);
  if (pressedAt && _executor.nowMs() - *pressedAt >= kLastTrickHoldMs) showLastTrick(false);
}

}  // namespace tolvan
