// Save points and undo: at every question to the person the match so far is
// stored (and handed to the screen to keep); undo goes back to the save point
// of the question answered last.
#include "game/tolvan.h"

namespace tolvan {

void Tolvan::_persist() {
  if (!_snapshot || !_engine || _result) return;
  const DecisionList decisions = _engine->decisions();
  _previousSave = _currentSave;
  _currentSave = MatchSave{*_snapshot, decisions};
  if (_options.onPersist) _options.onPersist(*_snapshot, decisions);
}

// A resumed match replays the person's decisions without asking: each one
// still leaves the save point it was taken at, so undo reaches back as far
// as it would have in the match before it was left.
void Tolvan::_replayed(int seat) {
  if (seat != 0 || !_options.undoFromReplay || !replaying() || _options.network || !_snapshot || !_engine) return;
  DecisionList decisions = _engine->decisions();
  if (decisions.empty()) return;
  decisions.pop_back();
  _previousSave = _currentSave;
  _currentSave = MatchSave{*_snapshot, decisions};
}

bool Tolvan::_questionWaiting() const {
  if (_playQuestion) return true;
  const bool question = _prompt && (_prompt->kind() == PromptKind::takeWidow || _prompt->kind() == PromptKind::discard);
  return question && !_prompt->answered();
}

const std::optional<MatchSave>& Tolvan::undoPoint() const {
  return _questionWaiting() ? _previousSave : _currentSave;
}

bool Tolvan::canUndo() const {
  return undoPoint().has_value() && !_result && _controls.undoEnabled;
}

std::vector<RoundRecord> Tolvan::records() const {
  return _engine ? _engine->records() : std::vector<RoundRecord>{};
}

}  // namespace tolvan
