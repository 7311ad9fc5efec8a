// The about dialog: the app's icon in a circle, name, the makers' line, the
// version, the website link and the icon model's credit.
#pragma once

#include <functional>

#include <QPixmap>
#include <QUrl>

#include "async/task.h"

class QWidget;

namespace tolvan {

Task<void> showAboutGame(QWidget* context, QPixmap icon, QString appName, std::function<void()> websiteAction,
                         QString versionLine, QString websiteLabel);
// Reads the build's version and number and the website for the language, then
// shows the about dialog.
Task<void> showAbout(QWidget* context);

// The address without a leading http:// or https://; any other text stays.
QString withoutWebScheme(const QString& address);
// Opens address in the platform browser; an address that does not parse opens nothing.
void openLink(const QString& address);
// The website for a language code: the Russian page for "ru", else the main page.
QString websiteFor(const QString& languageCode);

}  // namespace tolvan
