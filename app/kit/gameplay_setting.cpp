/*
 * Decides whether a setting may change now: an online game blocks it with a notice, a stored or
 * other running game needs the user's consent to end, and with no game it goes ahead unasked.
 */
#include "kit/gameplay_setting.h"

#include "core/table_strings.h"
#include "kit/dialogs.h"

namespace tolvan {

Task<GameplayChange> confirmGameplayChange(QWidget* context, bool hasStoredGame, RunningGame running,
                                           GameplaySetting setting) {
  const TableStrings& t = TableStrings::of();
  if (running == RunningGame::online) {
    Task<void> info = showAppInfo(context, tr8(t.networkGameTitle), tr8(t.networkGameBody));
    co_await std::move(info);
    co_return GameplayChange::blocked;
  }
  if (running == RunningGame::none && !hasStoredGame) co_return GameplayChange::proceed;
  const char* body = setting == GameplaySetting::difficulty ? t.endGameBodyDifficulty : t.endGameBody;
  Task<bool> ask = showAppConfirm(context, tr8(t.endGameTitle), tr8(body), tr8(t.endGameConfirm));
  const bool yes = co_await std::move(ask);
  // A dismissed question counts as a no, and the setting stays.
  co_return yes ? GameplayChange::proceedAndEndGame : GameplayChange::cancelled;
}

}  // namespace tolvan
