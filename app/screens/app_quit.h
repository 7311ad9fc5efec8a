// Closing the app: the window first, then the process with status 0; and the
// questions asked before a match in progress is left or dropped.
#pragma once

#include "async/task.h"

class QWidget;

namespace tolvan {

void quitApp(QWidget* context);

// True when the app may close: at once with the setting `confirmQuit` off,
// otherwise after a yes. With a match running or stored, the question says
// that the match is kept to resume.
Task<bool> confirmQuit(QWidget* context, bool matchKept);
// True when the match in progress may be dropped for a new one: at once with
// `confirmQuit` off, otherwise after a yes to "Start a new game?".
Task<bool> confirmNewGame(QWidget* context);

}  // namespace tolvan
