#include "core/installation_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "build_config.h"

namespace tolvan {

InstallationCheck& InstallationCheck::instance() {
  // Parented to the application, so the worker is joined before Qt goes away.
  static QPointer<InstallationCheck> check;
  if (!check) check = new InstallationCheck(QCoreApplication::instance());
  return *check;
}

InstallationCheck::InstallationCheck(QObject* parent) : QObject(parent) {}

InstallationCheck::~InstallationCheck() {
  _stop = true;
  if (_worker.joinable()) _worker.join();
}

integrity::InstallationPaths InstallationCheck::installedPaths() {
  const QDir root(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(build::kPrefixFromBin)));
  const std::filesystem::path prefix = QDir::cleanPath(root.absolutePath()).toStdString();
  const std::filesystem::path manifest = prefix / build::kManifestFile;
  return {prefix, manifest, manifest.string() + ".sig"};
}

std::optional<integrity::PublicKey> InstallationCheck::buildPublicKey() {
  return integrity::key32FromHex(build::kManifestPublicKey);
}

void InstallationCheck::start() { start(installedPaths(), buildPublicKey()); }

void InstallationCheck::start(const integrity::InstallationPaths& paths, const std::optional<integrity::PublicKey>& key) {
  if (_running) return;
  _running = true;
  if (_worker.joinable()) _worker.join();  // the earlier run has already answered
  // The answer comes back to the UI thread as a queued call; only that thread
  // touches _result.
  _worker = std::thread([this, paths, key] {
    integrity::IntegrityResult result = integrity::checkInstallation(paths, key, &_stop);
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result)] {
          _result = result;
          _running = false;
          emit finished();
        },
        Qt::QueuedConnection);
  });
}

QString InstallationCheck::stateName() const {
  return _result ? QString::fromUtf8(integrity::stateName(_result->state).data()) : QStringLiteral("pending");
}

}  // namespace tolvan
