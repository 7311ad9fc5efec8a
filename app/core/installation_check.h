// The installation-integrity check of this process: started once after the
// first frame, it hashes the installed files on a thread of its own and keeps
// the result for the online screen and the crash reports. It only reads files;
// nothing is sent anywhere.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include <QObject>

#include "integrity/integrity_manifest.h"

namespace tolvan {

class InstallationCheck : public QObject {
  Q_OBJECT
 public:
  // The process's check, owned by the application object.
  static InstallationCheck& instance();
  ~InstallationCheck() override;

  // Where this program's manifest lies, from the folder of the executable.
  static integrity::InstallationPaths installedPaths();
  // The public key of the build; none for a build made without a signing key.
  static std::optional<integrity::PublicKey> buildPublicKey();

  // Starts the check unless one runs; returns at once. A new run keeps the
  // previous result until its own is in.
  void start();
  void start(const integrity::InstallationPaths& paths, const std::optional<integrity::PublicKey>& key);

  // Nothing while the check runs (or before it started).
  const std::optional<integrity::IntegrityResult>& result() const { return _result; }
  bool modified() const { return _result && _result->state == integrity::IntegrityState::modified; }
  // The state's name for crash reports, "pending" until the check is done.
  QString stateName() const;

 signals:
  void finished();

 private:
  explicit InstallationCheck(QObject* parent);
  std::thread _worker;
  std::atomic<bool> _stop{false};
  bool _running = false;
  std::optional<integrity::IntegrityResult> _result;
};

}  // namespace tolvan
