#include "kit/gameplay_setting.h"

#include "core/table_strings.h"
#include "kit/dialogs.h"

namespace tolvan {

Task<GameplayChange> confirmGameplayChange(QWidget* context, bool hasStoredGame, RunningGame running) {
  const TableStrings& t = TableStrings::of();
  if (running == RunningGame::online) {
    co_await showAppInfo(context, tr8(t.networkGameTitle), tr8(t.networkGameBody));
    co_return GameplayChange::blocked;
  }
  if (running == RunningGame::none && !hasStoredGame) co_return GameplayChange::proceed;
  const bool yes = co_await showAppConfirm(context, tr8(t.endGameTitle), tr8(t.endGameBody), tr8(t.endGameConfirm));
  co_return yes ? GameplayChange::proceedAndEndGame : GameplayChange::cancelled;
}

}  // namespace tolvan
