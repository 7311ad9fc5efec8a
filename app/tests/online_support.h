// The real peers of the online tests: a tolvan-server process on a free port
// of 127.0.0.1, a TCP relay between a client and that server whose line can be
// cut, and a plain WebSocket peer that records what a client sends and says
// whatever a test wants it to say.
#pragma once

#include <memory>
#include <vector>

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include "game_driver.h"
#include "protocol/messages.h"
#include "screens/multiplayer_page.h"

namespace tolvan::testing {

class ServerProcess {
 public:
  explicit ServerProcess(QStringList extra = {}) {
    _process.setProgram(TOLVAN_SERVER_BIN);
    _process.setArguments(QStringList{"--listen", "127.0.0.1:0"} + extra);
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.start();
    waitFor([&] {
      _output += QString::fromUtf8(_process.readAllStandardOutput());
      return _output.contains('\n') || _process.state() == QProcess::NotRunning;
    });
    const auto match = QRegularExpression("listening on [0-9.]+:([0-9]+)").match(_output);
    _port = match.hasMatch() ? match.captured(1).toUShort() : 0;
  }
  ~ServerProcess() { kill(); }
  quint16 port() const { return _port; }
  QString url() const { return QString("ws://127.0.0.1:%1/").arg(_port); }
  // Gone at once, as a node whose machine died.
  void kill() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.kill();
    _process.waitForFinished(3000);
  }
  // What the server has logged so far.
  QString log() {
    _log += QString::fromUtf8(_process.readAllStandardError());
    return _log;
  }

 private:
  QProcess _process;
  QString _output;
  QString _log;
  quint16 _port = 0;
};

// A redis-server of its own on a free loopback port, without persistence;
// port() is 0 when none could be started.
class RedisProcess {
 public:
  RedisProcess() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    _process.setProgram("redis-server");
    _process.setArguments({"--port", QString::number(port), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                           "no", "--dir", _folder.path()});
    _process.start();
    if (!_process.waitForStarted(3000)) return;
    const bool up = waitFor([&] {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port);
      return socket.waitForConnected(100);
    });
    if (up) _port = port;
  }
  ~RedisProcess() {
    _process.kill();
    _process.waitForFinished(3000);
  }
  quint16 port() const { return _port; }
  QString url() const { return QString("redis://127.0.0.1:%1").arg(_port); }

 private:
  QTemporaryDir _folder;
  QProcess _process;
  quint16 _port = 0;
};

// Relays bytes between clients and a target port; cut() drops every line at once.
class TcpRelay : public QObject {
 public:
  explicit TcpRelay(quint16 target) : _target(target) {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* inbound = _server.nextPendingConnection()) {
        if (_refusing) {
          inbound->abort();
          inbound->deleteLater();
          continue;
        }
        auto* outbound = new QTcpSocket(this);
        inbound->setParent(this);
        outbound->connectToHost(QHostAddress::LocalHost, _target);
        QObject::connect(inbound, &QTcpSocket::readyRead, outbound, [inbound, outbound] {
          outbound->write(inbound->readAll());
        });
        QObject::connect(outbound, &QTcpSocket::readyRead, inbound, [this, inbound, outbound] {
          if (!_frozen) inbound->write(outbound->readAll());
        });
        QObject::connect(inbound, &QTcpSocket::disconnected, outbound, &QTcpSocket::disconnectFromHost);
        QObject::connect(outbound, &QTcpSocket::disconnected, inbound, &QTcpSocket::disconnectFromHost);
        _lines.push_back({inbound, outbound});
        ++_accepted;
      }
    });
  }
  QString url() const { return QString("ws://127.0.0.1:%1/").arg(_server.serverPort()); }
  int accepted() const { return _accepted; }
  // New connections go there from now on, as behind a balancer that has
  // taken a dead node out.
  void setTarget(quint16 target) { _target = target; }
  // While frozen the server's bytes wait in the relay, as behind a stalled
  // server; thawing passes them on.
  void freeze(bool frozen) {
    _frozen = frozen;
    if (frozen) return;
    for (auto& [inbound, outbound] : _lines) {
      if (inbound && outbound) inbound->write(outbound->readAll());
    }
  }
  // While refusing, new connections are closed at once.
  void refuse(bool refusing) { _refusing = refusing; }
  void cut() {
    for (auto& [inbound, outbound] : _lines) {
      if (inbound) inbound->abort();
      if (outbound) outbound->abort();
    }
    _lines.clear();
  }

 private:
  QTcpServer _server;
  quint16 _target;
  std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> _lines;
  int _accepted = 0;
  bool _frozen = false;
  bool _refusing = false;
};

// A WebSocket server that records every text frame and can answer.
class FramePeer : public QObject {
 public:
  explicit FramePeer(quint16 port = 0) : _server("peer", QWebSocketServer::NonSecureMode) { listen(port); }
  bool listen(quint16 port) {
    if (!_server.listen(QHostAddress::LocalHost, port)) return false;
    QObject::connect(&_server, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        _socket = socket;
        ++_connections;
        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString& frame) { _frames.append(frame); });
      }
    });
    return true;
  }
  void stop() {
    _server.close();
    QObject::disconnect(&_server, nullptr, this, nullptr);
    if (_socket) _socket->abort();
  }
  quint16 port() const { return _server.serverPort(); }
  QString url() const { return QString("ws://127.0.0.1:%1/").arg(port()); }
  void say(const QString& frame) {
    if (_socket) _socket->sendTextMessage(frame);
  }
  void say(const ServerMessage& message) { say(QString::fromStdString(encode(message))); }
  const QStringList& frames() const { return _frames; }
  int connections() const { return _connections; }
  bool connected() const { return _socket && _socket->state() == QAbstractSocket::ConnectedState; }

 private:
  QWebSocketServer _server;
  QPointer<QWebSocket> _socket;
  QStringList _frames;
  int _connections = 0;
};

// A play request for the person's seat in which every card of hand may be played.
inline PlayRequest playRequest(std::int64_t id, const CardList& hand) {
  PlayRequest request;
  request.id = id;
  request.hand = hand;
  request.legalCards = hand;
  request.trickPoints = {0, 0, 0};
  return request;
}

// What the online tests play: English, at full speed, matches to three marks.
inline void playShortOnlineMatches() {
  playAtFullSpeed();
  GameSettings& settings = GameSettings::instance();
  settings.setLanguage(AppLanguage::english);
  GameRules rules;
  rules.tolvanMarks = 3;
  settings.setRules(rules);
}

// The online screen on a server's address, shown at a window's size.
inline std::unique_ptr<MultiplayerPage> openOnlinePage(const QString& url) {
  GameSettings::instance().serverUrl = url;
  auto page = std::make_unique<MultiplayerPage>();
  page->resize(1280, 720);
  page->show();
  return page;
}

// The online screen of a person called name, on a server's address.
inline std::unique_ptr<MultiplayerPage> openOnlinePageAs(const QString& url, const QString& name) {
  auto page = openOnlinePage(url);
  page->onClose = [] {};
  page->nameField()->setText(name);
  return page;
}

// Ann opens a table through annUrl and Bo joins it through boUrl; the third
// seat is the computer's. False when they are not both seated in time.
inline bool seatAnnAndBo(std::unique_ptr<MultiplayerPage>& ann, std::unique_ptr<MultiplayerPage>& bo,
                         const QString& annUrl, const QString& boUrl) {
  ann = openOnlinePageAs(annUrl, "Ann");
  ann->createRoom();
  if (!waitFor([&] { return ann->inRoom(); })) return false;
  bo = openOnlinePageAs(boUrl, "Bo");
  bo->codeField()->setText(ann->code());
  bo->join();
  return waitFor([&] { return bo->inRoom() && ann->seats().size() >= 2 && !ann->seats()[1].isAi; });
}

}  // namespace tolvan::testing
