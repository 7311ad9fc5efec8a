// The one confirmation step for changes that would make a match dealt under
// the old values meaningless (opponents' strength, the agreements, a reset).
#pragma once

#include "async/task.h"
#include "kit/panels.h"

class QWidget;

namespace tolvan {

enum class GameplayChange { proceed, proceedAndEndGame, cancelled, blocked };
// What changes: the question names the difficulty alone when only it changes.
enum class GameplaySetting { difficulty, rulesOrAll };

Task<GameplayChange> confirmGameplayChange(QWidget* context, bool hasStoredGame, RunningGame running,
                                           GameplaySetting setting);

}  // namespace tolvan
