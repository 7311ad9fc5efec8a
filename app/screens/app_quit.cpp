#include "screens/app_quit.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace tolvan {

void quitApp(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  if (window) window->close();
  // Once the close has been handled, the loop ends with status 0.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

}  // namespace tolvan
