/*
 * Sends errors and the crash files of earlier runs as JSON to the endpoint set in the build. run()
 * stores the consent, creates the reporter, installs the crash handlers, sends what is pending and
 * then runs the application; if the set-up fails, the application runs without reporting. Both
 * captureError and sendPendingCrashes build on _event and leave through _send, where _scrub checks
 * consent at that moment. Consent is static and shared, so a change applies to the next event or
 * breadcrumb.
 */
#include "core/crash_reporter.h"

#include <cstdlib>
#include <stdexcept>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include "build_config.h"
#include "core/crash_files.h"
#include "core/installation_check.h"

namespace tolvan {

std::atomic<bool> CrashReporter::_consent{false};

QString stackTrace() {
#if __has_include(<execinfo.h>)
  void* frames[32];
  const int n = backtrace(frames, 32);
  char** names = backtrace_symbols(frames, n);
  QStringList lines;
  // Starts at 1 to leave out this function's own frame. When the names cannot be had, the result
  // is empty.
  for (int i = 1; names && i < n; ++i) lines.append(QString("  ") + names[i]);
  // backtrace_symbols returns one block, so the single strings must not be freed.
  std::free(names);
  return lines.join('\n');
#else
  return "  (no stack trace on this platform)";
#endif
}

namespace {

// The reporter is owned by its Qt parent, the application object; this pointer only finds it and
// is cleared by the destructor.
CrashReporter* gCurrent = nullptr;

const QStringList kSilentCategories{"ui.input", "user", "query", "http"};
// A crash file's installation text becomes a tag only if it is one of these.
const QStringList kInstallationStates{"pending", "intact", "modified", "unsigned", "checkFailed"};

// Reports carry stack traces and the build; they never travel in the clear,
// except to a collector on this machine.
void checkEndpoint(const QUrl& endpoint) {
  if (endpoint.isEmpty()) throw std::runtime_error("no crash-report endpoint in this build");
  if (!endpoint.isValid()) throw std::runtime_error("the crash-report endpoint is not a valid address");
  // QHostAddress parses a literal address and looks up no names, so "localhost" needs its own
  // test.
  const bool loopback = QHostAddress(endpoint.host()).isLoopback() || endpoint.host() == "localhost";
  if (endpoint.scheme() != "https" && !(endpoint.scheme() == "http" && loopback)) {
    throw std::runtime_error("the crash-report endpoint must use https");
  }
}

}  // namespace

QString releaseName(const QString& version, const QString& build) {
  if (version.isEmpty() || build.isEmpty()) return "tolvan@unknown";
  return "tolvan@" + version + "+" + build;
}

// Throws std::runtime_error for an endpoint that checkEndpoint refuses, so a reporter that exists
// has an acceptable one.
CrashReporter::CrashReporter(CrashReporterOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options)) {
  checkEndpoint(_options.endpoint);
  _network = new QNetworkAccessManager(this);
}

// Runs the constructor's own check, so the answer agrees with what run() will meet.
bool CrashReporter::available() {
  try {
    checkEndpoint(QUrl(QString::fromUtf8(build::kCrashEndpoint)));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

CrashReporter::~CrashReporter() {
  if (gCurrent == this) gCurrent = nullptr;
}

void CrashReporter::setConsent(bool on) { _consent.store(on); }
bool CrashReporter::consent() { return _consent.load(); }
CrashReporter* CrashReporter::current() { return gCurrent; }

void CrashReporter::run(const std::function<void()>& appRunner, bool consent, const QString& release) {
  // Has to come before sendPendingCrashes, whose events would otherwise be judged by the old
  // consent.
  setConsent(consent);
  try {
    CrashReporterOptions options;
    options.endpoint = QUrl(QString::fromUtf8(build::kCrashEndpoint));
    options.release = release;
    gCurrent = new CrashReporter(options, QCoreApplication::instance());
    crash_files::install(crash_files::defaultFolder());
    // A crash file records the installation as the crashing run knew it.
    InstallationCheck& check = InstallationCheck::instance();
    // Until the check finishes, crash files say "pending". The reporter is the connection's
    // context, so the link ends with it.
    QObject::connect(&check, &InstallationCheck::finished, gCurrent, [&check] {
      crash_files::noteInstallation(integrity::stateName(check.result()->state).data());
    });
    gCurrent->sendPendingCrashes();
  } catch (const std::exception& e) {
    // A build without a collector is normal: one quiet line, no trace.
    qDebug().noquote() << QString("crash reporting unavailable: ") + e.what();
    // Outside the second try block: an exception from the application passes straight to the
    // caller, unreported.
    appRunner();
    return;
  }
  try {
    appRunner();
  } catch (const std::exception& e) {
    if (gCurrent) gCurrent->captureError("std::exception", QString::fromUtf8(e.what()));
    // Reporting does not swallow the error; the caller still has to deal with it.
    throw;
  }
}

std::optional<QJsonObject> CrashReporter::_scrub(QJsonObject event) {
  if (!consent()) return std::nullopt;
  // Whatever the caller gave as the user is replaced whole, so no field of it is sent.
  if (event.contains("user")) event["user"] = QJsonObject{{"id", "anonymous"}};
  return event;
}

std::optional<Breadcrumb> CrashReporter::_scrubBreadcrumb(const Breadcrumb& crumb) {
  if (!consent() || kSilentCategories.contains(crumb.category)) return std::nullopt;
  return crumb;
}

// Refused crumbs are not stored, so turning consent on later does not bring them back. Past
// maxBreadcrumbs the oldest go first: with a limit of 3, a fourth pushes out the first.
void CrashReporter::addBreadcrumb(const Breadcrumb& crumb) {
  const auto kept = _scrubBreadcrumb(crumb);
  if (!kept) return;
  _breadcrumbs.push_back(*kept);
  while (static_cast<int>(_breadcrumbs.size()) > _options.maxBreadcrumbs) _breadcrumbs.pop_front();
}

// Each call makes a new event id and copies the breadcrumbs as they stand, leaving the list in
// place for later events.
QJsonObject CrashReporter::_event(const QString& type, const QString& value) const {
  QJsonArray crumbs;
  for (const Breadcrumb& b : _breadcrumbs) crumbs.append(QJsonObject{{"category", b.category}, {"message", b.message}});
  return QJsonObject{
      {"event_id", QUuid::createUuid().toString(QUuid::Id128)},
      {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
      {"level", "error"},
      {"platform", "native"},
      {"release", _options.release},
      {"environment", _options.environment},
      {"exception", QJsonObject{{"type", type}, {"value", value}}},
      {"breadcrumbs", crumbs},
      {"tags", QJsonObject{{"installation", InstallationCheck::instance().stateName()}}},
  };
}

void CrashReporter::captureError(const QString& type, const QString& value, const QJsonObject& user) {
  QJsonObject event = _event(type, value);
  if (!user.isEmpty()) event["user"] = user;
  _send(event);
}

// The files are taken whatever the consent; without it, _send drops their events and they are
// gone.
void CrashReporter::sendPendingCrashes() {
  for (const QJsonObject& left : crash_files::takePending(crash_files::defaultFolder())) {
    QJsonObject event = _event("crash", "");
    // Without this field the placeholder type "crash" with an empty value stays.
    if (left.contains("exception")) event["exception"] = left["exception"];
    const QString installation = left["installation"].toString();
    // Replaces the tag of the present run with the state the crashed run recorded; an unlisted
    // text leaves the tag from _event.
    if (kInstallationStates.contains(installation)) event["tags"] = QJsonObject{{"installation", installation}};
    event["level"] = "fatal";
    _send(event);
  }
}

void CrashReporter::_send(QJsonObject event) {
  const auto scrubbed = _scrub(std::move(event));
  // An event dropped here emits no sent signal, so do not wait for one after each capture.
  if (!scrubbed) return;
  QNetworkRequest request(_options.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = _network->post(request, QJsonDocument(*scrubbed).toJson(QJsonDocument::Compact));
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // The reply is still emitting its signal, so it is deleted later from the event loop and can
    // be read on the next line.
    reply->deleteLater();
    emit sent(reply->error() == QNetworkReply::NoError);
  });
}

}  // namespace tolvan
