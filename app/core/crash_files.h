// Crash files: what a dying process writes so the next start can report it.
// The handlers only write a prepared path with plain system calls.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tolvan::crash_files {

// Installs std::terminate and fatal-signal handlers that write into folder.
void install(const QString& folder);
// The installation check's result for the crash files written from now on;
// state must be a string literal (the signal handler reads it as it is).
void noteInstallation(const char* state);
// Events left by earlier runs; the files are removed as they are read.
QList<QJsonObject> takePending(const QString& folder);
// The folder under the app's data location.
QString defaultFolder();

}  // namespace tolvan::crash_files
