// GameClient: the one WebSocket connection to the game server. It sends client
// messages, decodes every incoming frame into a server message and hands it to
// its listeners in arrival order, publishes the connection status, and while
// the player holds a seat it reconnects by itself after a loss (500 ms doubling
// to 10 s, without limit) and takes the seat back with the session token.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "async/completion.h"
#include "async/executor.h"
#include "async/task.h"
#include "protocol/messages.h"

class QTimer;
class QWebSocket;

namespace tolvan {

enum class ConnStatus { idle, connecting, connected, reconnecting, disconnected };

class GameClient : public QObject {
  Q_OBJECT
 public:
  // Timers and deliveries run on executor; url is the server's endpoint.
  GameClient(Executor& executor, QString url, QObject* parent = nullptr);
  // The endpoint is asked anew at every opening, reconnections included, so
  // that a seat is taken back through the server configured now.
  GameClient(Executor& executor, std::function<QString()> endpoint, QObject* parent = nullptr);
  ~GameClient() override;

  // Opens the connection; completes when the first attempt has succeeded or
  // failed (status() is then `disconnected` when the server was unreachable).
  Task<void> connect();
  void send(const ClientMessage& message);
  void abort();
  void clearSession();
  // A seat held before this connection (kept over a restart, or the ended
  // match's seat for a rematch at the same table): the next opening or the
  // next deal takes it back.
  void holdSeat(std::string code, std::string token);
  void dispose();

  ConnStatus status() const { return _status; }
  const QString& url() const { return _url; }
  const std::optional<std::string>& sessionToken() const { return _sessionToken; }
  const std::optional<std::string>& roomCode() const { return _roomCode; }
  bool seatHeld() const { return _sessionToken && _roomCode; }
  int attempts() const { return _attempts; }
  // While connected the client pings the server at the WebSocket level; a
  // server that has said nothing, pong or frame, for this long is silent.
  bool serverSilent() const { return _silent; }

  // The delay before reconnection attempt n (0 for the first): 500 ms doubling, at most 10 s.
  static std::int64_t reconnectDelayMs(int attempt);

 signals:
  void statusChanged(tolvan::ConnStatus status);
  void messageArrived(const tolvan::ServerMessage& message);
  void silenceChanged(bool silent);

 private:
  void _open();
  void _onReady();
  void _failedToConnect();
  void _onClosed();
  void _scheduleReconnect();
  void _onData(const QString& frame);
  static void _dropBadFrame(const std::string& why);
  void _setStatus(ConnStatus status);
  void _dropSocket();
  void _settleAttempt();
  void _heard();
  void _ping();
  void _setSilent(bool silent);

  Executor& _executor;
  std::function<QString()> _endpoint;
  QString _url;
  ConnStatus _status = ConnStatus::idle;
  QPointer<QWebSocket> _socket;
  bool _ready = false;
  std::optional<std::string> _sessionToken;
  std::optional<std::string> _roomCode;
  bool _aborted = false;
  bool _closed = false;
  int _attempts = 0;
  TimerHandle _timer;
  QTimer* _pings;  // a Qt timer: the executor's timers are the reconnection's alone
  static constexpr std::int64_t kSilenceMs = 5'000;
  std::int64_t _lastHeardMs = 0;
  bool _silent = false;
  std::optional<Completion<void>> _attempt;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::ConnStatus)
