/*
 * Ends the app and asks the yes-or-no questions that come before leaving a match. The questions
 * only return an answer and close nothing themselves, so acting on a yes is left to the caller.
 * With the confirmQuit setting off, both answer true without opening a dialog.
 */
#include "screens/app_quit.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "core/game_settings.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/dialogs.h"

namespace tolvan {

void quitApp(QWidget* context) {
  // Without a context no window is closed, but the exit below is still queued.
  QWidget* window = context ? context->window() : nullptr;
  if (window) window->close();
  // Once the close has been handled, the loop ends with status 0.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

Task<bool> confirmQuit(QWidget* context, bool matchKept) {
  if (!GameSettings::instance().confirmQuit()) co_return true;
  const S s = S::of();
  const TableStrings& t = TableStrings::of();
  Task<bool> ask = showAppConfirm(context, matchKept ? s.quitTitle() : tr8(t.quitTitle),
                                  matchKept ? s.quitMessage() : tr8(t.quitBody), s.quitConfirm());
  co_return co_await std::move(ask);
}

Task<bool> confirmNewGame(QWidget* context) {
  if (!GameSettings::instance().confirmQuit()) co_return true;
  const S s = S::of();
  Task<bool> ask = showAppConfirm(context, s.newGameTitle(), s.leaveGameBody(), s.menuNewGame());
  co_return co_await std::move(ask);
}

}  // namespace tolvan
