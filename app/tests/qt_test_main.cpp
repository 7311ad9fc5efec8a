// The main of every app test program: an offscreen QApplication and a private
// configuration folder, so no test reads or writes the user's settings.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/app_resources.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
  QApplication app(argc, argv);
  const tolvan::AppResources resources;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath("config"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
