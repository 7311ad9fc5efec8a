// Crash files left by an earlier run: whatever a file holds, taking the
// pending events reads only JSON objects and removes every file it saw.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/crash_files.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan;
  static QTemporaryDir folder;
  {
    QFile file(QDir(folder.path()).filePath("crash-1.json"));
    fuzz::check(file.open(QIODevice::WriteOnly), "the crash file can be written");
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const auto events = crash_files::takePending(folder.path());
  fuzz::check(events.size() <= 1, "one file gives at most one event");
  fuzz::check(QDir(folder.path()).isEmpty(), "every crash file is removed once read");
  return 0;
}
