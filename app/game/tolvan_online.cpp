// The hooks the network driver plays a server's match through: the game
// object without a local match, catching up at the zero pace, the question
// taken back once the server has settled it (or the person rejoined), and
// the names, marks and result the server tells.
#include "game/tolvan.h"

#include "async/launch.h"

namespace tolvan {

std::unique_ptr<Tolvan> Tolvan::network(TableNarrator& narrator, std::function<void()> onChanged, QStringList names,
                                        GameRules rules, Executor& executor) {
  TolvanOptions options;
  options.narrator = &narrator;
  options.onChanged = std::move(onChanged);
  options.names = std::move(names);
  options.rules = rules;
  options.network = true;
  return std::make_unique<Tolvan>(std::move(options), executor);
}

void Tolvan::setCatchingUp(bool on) {
  if (_observer) _observer->setReplaying(on);
  _fastForward = on;
  _applyPace();
}

void Tolvan::withdrawQuestion() {
  if (_playQuestion) {
    auto question = *_playQuestion;
    _playQuestion.reset();
    showLastTrick(false);
    if (_table) {
      // A card on its way under the finger goes back: nothing can play it now.
      if (_table->lifted()) launch(_executor, _table->returnLifted());
      _table->raiseCard(nullptr);
      _table->setLegalCards({});
    }
    question.fail(QuestionWithdrawn());
  }
  if (_questionWaiting()) {
    _prompt->withdraw();
    _lower();
    if (_table) {
      for (Card card : _discardPicks) _table->returnToHand(card);
      _table->setLegalCards({});
    }
    _discardPicks.clear();
  }
  _hintQuestion.reset();
  _input.pointer.reset();
  _input.pressedCard.reset();
  _input.pressedPick.reset();
  _changed();
}

void Tolvan::restoreMarks(const Marks& marks) {
  _marks = marks;
  _changed();
}

void Tolvan::finish(const MatchResult& result) {
  _result = result;
  _changed();
}

}  // namespace tolvan
