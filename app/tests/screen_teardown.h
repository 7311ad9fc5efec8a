// Closing what a screen test left open before the test ends.
#pragma once

#include <optional>

#include <QCoreApplication>
#include <QWidget>

#include "kit/dialogs.h"
#include "kit/navigator.h"

namespace tolvan::testing {

// Tasks still wait on the dialogs and screens a test left open: close them
// while the pages exist and let the tasks finish, as the running app would.
inline void closeOpenScreens(QWidget& window, Navigator& navigator) {
  if (DialogRoute* dialog = DialogRoute::openOver(&window)) dialog->close(std::nullopt);
  if (navigator.root()) navigator.popUntilRoot();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace tolvan::testing
