// Helpers for app tests: an empty preferences store per test, and a capture of
// the debug log.
#pragma once

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

#include "core/storage.h"

namespace tolvan::testing {

// Every test starts from an empty store file.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(Storage::fileName()); }
  void TearDown() override { QFile::remove(Storage::fileName()); }

  // The keys the file holds, read back from disk.
  static QStringList storedKeys() {
    QSettings file(Storage::fileName(), QSettings::IniFormat);
    return file.allKeys();
  }
  static QString storedValue(const QString& key) {
    QSettings file(Storage::fileName(), QSettings::IniFormat);
    return file.value(key).toString();
  }
};

// Collects the debug log while alive.
class LogCapture {
 public:
  LogCapture() { _previous = qInstallMessageHandler(&LogCapture::_handle); _active = this; }
  ~LogCapture() { qInstallMessageHandler(_previous); _active = nullptr; }
  const QStringList& lines() const { return _lines; }

 private:
  static void _handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (_active) _active->_lines.append(text);
  }
  inline static LogCapture* _active = nullptr;
  QtMessageHandler _previous;
  QStringList _lines;
};

}  // namespace tolvan::testing
