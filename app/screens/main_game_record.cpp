// The game screen's match record: the rounds played on it with every decision,
// written to a file the person chooses, from the game menu or the game-over panel.
#include "core/deal_number.h"
#include "core/qt_executor.h"
#include "core/texts.h"
#include "game/tolvan.h"
#include "kit/dialogs.h"
#include "screens/main_game_page.h"
#include "screens/record_file.h"

namespace tolvan {

// Whole only when every round from the first was played on this screen: a
// match resumed after a restart lost its earlier decisions.
std::optional<MatchRecord> MainGamePage::matchRecord() const {
  const Tolvan* match = practicing() ? _parkedMatch.get() : _game.get();
  if (!match || !_seed) return std::nullopt;
  const std::vector<RoundRecord> rounds = match->firstRound() == 0 ? match->records() : matchRounds();
  MatchRecord record;
  record.dealNumber = dealNumberOf(*_seed);
  record.rules = _dealtRules;
  for (int seat = 0; seat < 3; ++seat) record.names[static_cast<std::size_t>(seat)] = _names.value(seat).toStdString();
  record.strengths = {std::nullopt, _dealtUnder, _dealtUnder};
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const auto played = _played.find(static_cast<int>(i));
    if (played == _played.end()) return std::nullopt;
    record.addRound(played->second.decisions, rounds[i]);
  }
  const auto& save = match->currentSave();
  if (!match->result() && save && save->snapshot.round == static_cast<int>(rounds.size())) {
    record.roundInPlay = save->decisions;
  }
  return record;
}

bool MainGamePage::saveRecord(const QString& path) const {
  const auto record = matchRecord();
  return record && writeRecordFile(*record, path);
}

Task<void> MainGamePage::_saveRecordFrom(MainGamePage* page, std::shared_ptr<bool> alive, QWidget* context) {
  if (!*alive) co_return;
  Task<void> asked = page->askSaveRecord(context);
  co_await std::move(asked);
}

Task<void> MainGamePage::askSaveRecord(QWidget* context) {
  auto record = matchRecord();
  if (!record) {
    const S s = S::of();
    Task<void> shown = showAppInfo(context, s.recordSaveTitle(), s.recordIncomplete());
    co_await std::move(shown);
    co_return;
  }
  Task<void> asked = askSaveRecordFile(context, std::move(*record), chooseRecordFile);
  co_await std::move(asked);
}

}  // namespace tolvan
