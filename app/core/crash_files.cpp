/*
 * Leaves a small JSON file when the process dies and hands it over at the next start. install()
 * fills the paths and then sets the handlers; a fatal signal writes signal.json, std::terminate
 * writes terminate.json, and takePending() reads and removes both. The handlers share the prepared
 * paths and the installation state, which is why these are plain globals.
 */
#include "core/crash_files.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace tolvan::crash_files {
namespace {

// Prepared before any crash: the signal handler may not allocate.
char gSignalPath[1024];
char gTerminatePath[1024];
std::terminate_handler gPreviousTerminate = nullptr;
// Holds the pointer, not a copy, so the text must stay valid until the process ends.
std::atomic<const char*> gInstallation{"pending"};

// Uses only system calls and strlen, so the signal handler may call it. The file is readable by
// its owner alone, and an older one is overwritten.
void writeAll(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on from where it stopped.
    const auto n = ::write(fd, text, left);
    if (n <= 0) break;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
#ifdef SIGBUS
    case SIGBUS: return "SIGBUS";
#endif
  }
  return "signal";
}

extern "C" void onFatalSignal(int sig) {
  // The start is 22 characters and the appends add at most 20 + 60 + 20 + 4, so 126 at most fit in
  // the 200. Raise the size if the pieces grow.
  char text[200] = "{\"exception\":{\"type\":\"";
  std::strncat(text, signalName(sig), 20);
  std::strncat(text, "\",\"value\":\"fatal signal\"},\"installation\":\"", 60);
  std::strncat(text, gInstallation.load(), 20);
  std::strncat(text, "\"}", 4);
  writeAll(gSignalPath, text);
  // With the default action back, the raised signal ends the process as it would have without this
  // handler.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void onTerminate() {
  std::string type = "std::terminate";
  std::string value = "terminate called";
  // There may be no exception at all, as when std::terminate is called directly; the default texts
  // then stay.
  if (auto error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      type = "std::exception";
      value = e.what();
    } catch (...) {
      type = "unknown exception";
    }
  }
  QJsonObject exception{{"type", QString::fromStdString(type)}, {"value", QString::fromStdString(value)}};
  const QJsonObject crash{{"exception", exception}, {"installation", QString::fromUtf8(gInstallation.load())}};
  const QByteArray text = QJsonDocument(crash).toJson(QJsonDocument::Compact);
  writeAll(gTerminatePath, text.constData());
  if (gPreviousTerminate) gPreviousTerminate();
  // A terminate handler must not return, so this covers a missing or returning predecessor.
  std::abort();
}

}  // namespace

QString defaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/crashes";
}

void noteInstallation(const char* state) { gInstallation.store(state); }

// The paths are filled before any handler is set, since a crash may follow at once. Call it once:
// a second call would record onTerminate as its own predecessor.
void install(const QString& folder) {
  QDir().mkpath(folder);
  const QByteArray signalPath = QFile::encodeName(folder + "/signal.json");
  const QByteArray terminatePath = QFile::encodeName(folder + "/terminate.json");
  std::snprintf(gSignalPath, sizeof gSignalPath, "%s", signalPath.constData());
  std::snprintf(gTerminatePath, sizeof gTerminatePath, "%s", terminatePath.constData());
  gPreviousTerminate = std::set_terminate(onTerminate);
  // SIGABRT is left out, so the abort that ends onTerminate does not write a signal file as well.
  for (int sig : {SIGSEGV, SIGFPE, SIGILL
#ifdef SIGBUS
                  , SIGBUS
#endif
       }) {
    std::signal(sig, onFatalSignal);
  }
}

QList<QJsonObject> takePending(const QString& folder) {
  QList<QJsonObject> events;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly)) {
      // A crash file is our own, but still outside data: only a JSON object counts.
      const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
      if (doc.isObject()) events.append(doc.object());
      file.close();
    }
    // Removed even when it could not be parsed, so a broken file is not met again at every start.
    file.remove();
  }
  return events;
}

}  // namespace tolvan::crash_files
