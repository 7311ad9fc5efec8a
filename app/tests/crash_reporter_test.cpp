// The crash reporter against a small HTTP collector on 127.0.0.1.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "app_test_support.h"
#include "core/crash_files.h"
#include "core/crash_reporter.h"
#include "core/game_settings.h"

namespace tolvan {
namespace {

// Answers every POST with 200 and keeps the JSON bodies.
class Collector : public QObject {
 public:
  // Port 0 lets the system pick a free port, which url reads back from the server.
  Collector() {
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the loop takes them until none is
      // left.
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
      }
    });
  }
  QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/api/store?key=k").arg(_server.serverPort())); }
  QList<QJsonObject> events;

 private:
  // A request may arrive in pieces, so bytes gather per socket until the blank line and then the
  // full body are there. Until then the method returns and the next readyRead parses the buffer
  // again from its start.
  void _read(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype head = buffer.indexOf("\r\n\r\n");
    if (head < 0) return;
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(head).split('\n')) {
      // Header names ignore case, hence toLower; 15 is the length of "content-length:". Without
      // this header the length stays 0 and the body counts as empty.
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with head at 120 and a body of 50, the request is
    // complete at 174 bytes.
    if (buffer.size() < head + 4 + length) return;
    events.append(QJsonDocument::fromJson(buffer.mid(head + 4, length)).object());
    buffer.clear();
    // The event is stored before the reply goes out, so a test woken by the reporter's sent signal
    // finds it in events.
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  }
  QTcpServer _server;
  QHash<QTcpSocket*, QByteArray> _buffers;
};

CrashReporterOptions optionsFor(const Collector& collector) {
  CrashReporterOptions o;
  o.endpoint = collector.url();
  o.release = releaseName("1.2.0", "42");
  return o;
}

TEST(CrashReporterTest, ConsentFollowsTheSettingLive) {
  Collector collector;
  CrashReporter reporter(optionsFor(collector));
  // The spy has to exist before the capture, or a signal sent early would be missed.
  QSignalSpy sent(&reporter, &CrashReporter::sent);
  GameSettings settings;
  settings.setCrashReportsOn(false);
  // An error caught while consent is off must be dropped and not held back: if it were sent later,
  // the checks for a single event with the value "now on" would fail.
  reporter.captureError("std::runtime_error", "while off");
  reporter.addBreadcrumb({"navigation", "while off"});
  EXPECT_TRUE(reporter.breadcrumbs().empty());
  settings.setCrashReportsOn(true);  // no restart
  reporter.captureError("std::runtime_error", "now on");
  ASSERT_TRUE(sent.wait(5000));
  ASSERT_EQ(collector.events.size(), 1);
  const QJsonObject event = collector.events[0];
  EXPECT_EQ(event["exception"].toObject()["value"].toString(), "now on");
  EXPECT_EQ(event["environment"].toString(), "production");
  EXPECT_EQ(event["release"].toString(), "tolvan@1.2.0+42");
  // No installation check has run in this process.
  EXPECT_EQ(event["tags"].toObject()["installation"].toString(), "pending");
}

TEST(CrashReporterTest, UserIsReducedToAnonymous) {
  Collector collector;
  CrashReporter reporter(optionsFor(collector));
  QSignalSpy sent(&reporter, &CrashReporter::sent);
  CrashReporter::setConsent(true);
  reporter.captureError("E", "x", QJsonObject{{"username", "Ann"}, {"email", "ann@mail.example"}});
  ASSERT_TRUE(sent.wait(5000));
  ASSERT_EQ(collector.events.size(), 1);
  // Comparing the whole object, and not just id, makes the test fail if the name or mail address
  // passed in gets through.
  EXPECT_EQ(collector.events[0]["user"].toObject(), (QJsonObject{{"id", "anonymous"}}));
}

TEST(CrashReporterTest, BreadcrumbFilterAndLimit) {
  Collector collector;
  CrashReporter reporter(optionsFor(collector));
  CrashReporter::setConsent(true);
  // Consent is on, so the empty list shows that the categories themselves are refused.
  for (const char* category : {"http", "ui.input", "user", "query"}) reporter.addBreadcrumb({category, "no"});
  EXPECT_TRUE(reporter.breadcrumbs().empty());
  // Of the messages 0 to 44 the newest 40 stay, so 0 to 4 drop out and 5 is at the front.
  for (int i = 0; i < 45; ++i) reporter.addBreadcrumb({"navigation", QString::number(i)});
  ASSERT_EQ(reporter.breadcrumbs().size(), 40u);
  EXPECT_EQ(reporter.breadcrumbs().front().message, "5");
}

TEST(CrashReporterTest, CrashFilesOfAnEarlierRunAreSentAndRemoved) {
  const QString folder = crash_files::defaultFolder();
  // The file is laid down before the reporter exists, as a crashed run would leave it.
  QDir().mkpath(folder);
  QFile file(folder + "/terminate.json");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"exception":{"type":"std::exception","value":"boom"},"installation":"modified"})");
  // Closing writes out the buffered bytes, so the reporter reads the complete JSON.
  file.close();
  Collector collector;
  CrashReporter reporter(optionsFor(collector));
  QSignalSpy sent(&reporter, &CrashReporter::sent);
  CrashReporter::setConsent(true);
  reporter.sendPendingCrashes();
  ASSERT_TRUE(sent.wait(5000));
  EXPECT_EQ(collector.events[0]["exception"].toObject()["value"].toString(), "boom");
  EXPECT_EQ(collector.events[0]["level"].toString(), "fatal");
  // The state the crashed run knew, not this run's.
  EXPECT_EQ(collector.events[0]["tags"].toObject()["installation"].toString(), "modified");
  EXPECT_FALSE(QFile::exists(folder + "/terminate.json"));
}

TEST(CrashReporterTest, UnsafeOrMissingEndpointsRefuseToStart) {
  // The cases are an empty address, plain http to a named host, and text that is no URL. Plain
  // http as such is not refused, since the other tests use it with 127.0.0.1.
  for (const char* url : {"", "http://crash.tolvan.example/api", "not a url at all://"}) {
    CrashReporterOptions o;
    o.endpoint = QUrl(url);
    EXPECT_THROW(CrashReporter{o}, std::runtime_error) << url;
  }
}

TEST(CrashReporterTest, WithoutAnEndpointTheAppRunsAndTheLogSaysWhy) {
  testing::LogCapture log;
  bool ran = false;
  // Reporting is optional for run: it must still call the function it is given when no endpoint is
  // set.
  CrashReporter::run([&] { ran = true; }, true, "tolvan@unknown");
  EXPECT_TRUE(ran);
  // One quiet line: a build without a collector is normal, not a fault to trace.
  ASSERT_EQ(log.lines().size(), 1) << log.lines().join("\n").toStdString();
  EXPECT_EQ(log.lines()[0], "crash reporting unavailable: no crash-report endpoint in this build");
  EXPECT_FALSE(CrashReporter::available());
}

TEST(CrashReporterTest, ReleaseName) {
  EXPECT_EQ(releaseName("0.1.0", "7"), "tolvan@0.1.0+7");
  // With both parts empty the name falls back to a fixed word and has no plus sign.
  EXPECT_EQ(releaseName("", ""), "tolvan@unknown");
}

}  // namespace
}  // namespace tolvan
