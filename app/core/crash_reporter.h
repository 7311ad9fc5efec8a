// Our crash-report client: JSON events over HTTPS to the crash-report endpoint
// of the build, sent only with the user's consent, which follows the setting
// live. Unhandled exceptions and fatal signals are written to a file first
// (crash_files) and sent at the next start.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace tolvan {

struct Breadcrumb {
  QString category;
  QString message;
};

struct CrashReporterOptions {
  QUrl endpoint;
  QString release;
  QString environment = "production";
  int maxBreadcrumbs = 40;
  double tracesSampleRate = 0.0;  // no performance traces are sent
};

class CrashReporter : public QObject {
  Q_OBJECT

 public:
  // Throws std::runtime_error when the endpoint is missing or unsafe.
  explicit CrashReporter(CrashReporterOptions options, QObject* parent = nullptr);
  ~CrashReporter() override;

  // The process-wide consent flag, read by every hook at the moment of sending.
  static void setConsent(bool on);
  static bool consent();

  // Starts the process's reporter and runs appRunner under it. When the
  // reporter cannot start, logs "crash reporting unavailable: " and runs
  // appRunner alone.
  static void run(const std::function<void()>& appRunner, bool consent, const QString& release);
  static CrashReporter* current();
  // Whether this build has a collector that reports may go to; without one
  // the settings offer no crash reports.
  static bool available();

  void addBreadcrumb(const Breadcrumb& crumb);
  // Builds an event for an error nothing else handled and sends it (if _scrub lets it).
  void captureError(const QString& type, const QString& value, const QJsonObject& user = {});
  // Sends the events that earlier runs left in the crash folder, then removes them.
  void sendPendingCrashes();

  const CrashReporterOptions& options() const { return _options; }
  const std::deque<Breadcrumb>& breadcrumbs() const { return _breadcrumbs; }

 signals:
  // A send finished (ok or not); tests wait for it.
  void sent(bool ok);

 private:
  static std::optional<QJsonObject> _scrub(QJsonObject event);
  static std::optional<Breadcrumb> _scrubBreadcrumb(const Breadcrumb& crumb);
  QJsonObject _event(const QString& type, const QString& value) const;
  void _send(QJsonObject event);

  CrashReporterOptions _options;
  std::deque<Breadcrumb> _breadcrumbs;
  QNetworkAccessManager* _network;
  static std::atomic<bool> _consent;
};

// The calling stack as text, one frame a line, where the platform can tell.
QString stackTrace();

// "tolvan@" + version + "+" + build, or "tolvan@unknown" without package information.
QString releaseName(const QString& version, const QString& build);

}  // namespace tolvan
