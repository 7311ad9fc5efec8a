// Closing the app: the window first, then the process with status 0.
#pragma once

class QWidget;

namespace tolvan {

void quitApp(QWidget* context);

}  // namespace tolvan
