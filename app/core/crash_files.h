// Crash files: what a dying process writes so the next start can report it.
// The handlers only write a prepared path with plain system calls.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tolvan::crash_files {

// Installs std::terminate and fatal-signal handlers that write into folder.
void install(const QString& folder);
// Events left by earlier runs; the files are removed as they are read.
QList<QJsonObject> takePending(const QString& folder);
// The folder under the app's data location.
QString defaultFolder();

}  // namespace tolvan::crash_files
