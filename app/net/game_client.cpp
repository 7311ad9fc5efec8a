/*
 * Runs the connection as a cycle: _open makes a socket, whose signals lead to _onReady,
 * _failedToConnect or _onClosed, and the last two schedule another _open while a seat is held.
 * Every way out passes through _dropSocket, which cuts the old socket's signals before anything
 * else can start. Frames are decoded at once but delivered through the executor. _aborted stops
 * the cycle until the next connect(), while _closed ends deliveries for good.
 */
#include "net/game_client.h"

#include <algorithm>

#include <QDebug>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include "rules/format_error.h"

namespace tolvan {

namespace {
// Anything larger than this is cut off by the socket itself; frames between
// the protocol's limit and this are dropped one by one.
constexpr qint64 kSocketMessageLimit = 1 << 20;
// How often a connected client pings the server.
constexpr std::int64_t kPingEveryMs = 1'500;
}  // namespace

GameClient::GameClient(Executor& executor, QString url, QObject* parent)
    : QObject(parent), _executor(executor), _url(std::move(url)), _pings(new QTimer(this)) {
  _pings->setInterval(static_cast<int>(kPingEveryMs));
  QObject::connect(_pings, &QTimer::timeout, this, [this] { _ping(); });
}

GameClient::GameClient(Executor& executor, std::function<QString()> endpoint, QObject* parent)
    : GameClient(executor, QString(), parent) {
  _endpoint = std::move(endpoint);
}

// Tasks still queued on the executor hold their own copy of _alive, so they can see that the
// client is gone without touching it.
GameClient::~GameClient() {
  *_alive = false;
  _timer.cancel();
  _dropSocket();
}

// Attempts 0 to 4 wait 500, 1000, 2000, 4000 and 8000 ms; attempt 5 reaches 16000 and is cut to
// 10000. The loop stops once the limit is passed, so a large attempt number cannot overflow.
std::int64_t GameClient::reconnectDelayMs(int attempt) {
  std::int64_t delay = 500;
  for (int i = 0; i < attempt && delay < 10'000; ++i) delay *= 2;
  return std::min<std::int64_t>(delay, 10'000);
}

Task<void> GameClient::connect() {
  _aborted = false;
  _attempts = 0;
  // Releases a caller still waiting on an earlier connect(), whose attempt is about to be
  // replaced.
  _settleAttempt();
  _attempt.emplace(_executor);
  // Waits on a copy, because another connect() may replace _attempt in the meantime. With an empty
  // URL, _open settles the attempt before the wait begins.
  Completion<void> attempt = *_attempt;
  _open();
  co_await attempt;
}

void GameClient::_settleAttempt() {
  if (_attempt && !_attempt->isDone()) _attempt->complete();
}

void GameClient::_open() {
  if (_endpoint) _url = _endpoint();
  if (_aborted || _url.isEmpty()) {
    _settleAttempt();
    return;
  }
  // A token alone decides this, so the first opening after holdSeat already reports reconnecting.
  _setStatus(_sessionToken ? ConnStatus::reconnecting : ConnStatus::connecting);
  _dropSocket();
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  socket->setMaxAllowedIncomingMessageSize(kSocketMessageLimit);
  socket->setMaxAllowedIncomingFrameSize(kSocketMessageLimit);
  _socket = socket;
  _ready = false;
  // _dropSocket cuts these, so every signal below comes from the current socket.
  QObject::connect(socket, &QWebSocket::connected, this, [this] { _onReady(); });
  QObject::connect(socket, &QWebSocket::disconnected, this, [this] {
    // _ready tells the loss of an open connection from an opening that never succeeded.
    if (_ready) _onClosed();
    else _failedToConnect();
  });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, socket](QAbstractSocket::SocketError) {
                     // A failed opening also ends in `disconnected`; only a socket
                     // that never reported it is handled here.
                     if (!_ready && socket->state() == QAbstractSocket::UnconnectedState) _failedToConnect();
                   });
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& frame) { _onData(frame); });
  QObject::connect(socket, &QWebSocket::pong, this, [this] { _heard(); });
  socket->open(QUrl(_url));
}

void GameClient::_onReady() {
  if (_aborted) {
    _dropSocket();
    return;
  }
  _ready = true;
  _attempts = 0;
  _setStatus(ConnStatus::connected);
  _heard();
  _pings->start();
  _settleAttempt();
  // Needs _ready set above, since send refuses to write before that. It runs after every opening,
  // so a reconnection takes the seat back without the caller's help.
  if (seatHeld()) send(Rejoin{*_roomCode, *_sessionToken});
}

// Dropping the socket first cuts its remaining signals, so one failure reported twice schedules
// one retry. The waiting connect() is released even when retries go on; without a seat there are
// none.
void GameClient::_failedToConnect() {
  _dropSocket();
  if (_aborted) return;
  if (!seatHeld()) _setStatus(ConnStatus::disconnected);
  else _scheduleReconnect();
  _settleAttempt();
}

void GameClient::_onClosed() {
  _dropSocket();
  if (_aborted) return;
  // With a seat held, listeners see disconnected and then reconnecting straight after.
  _setStatus(ConnStatus::disconnected);
  if (seatHeld()) _scheduleReconnect();
}

void GameClient::_scheduleReconnect() {
  if (_aborted) return;
  _setStatus(ConnStatus::reconnecting);
  const std::int64_t delay = reconnectDelayMs(_attempts);
  ++_attempts;
  _timer.cancel();
  _timer = _executor.postAfter(delay, [this, alive = _alive] {
    if (*alive) _open();
  });
}

void GameClient::_onData(const QString& frame) {
  // Comes before the checks, because even a frame that is dropped shows the server is alive.
  _heard();
  if (frame.size() > static_cast<qsizetype>(kMaxFrameChars)) {
    _dropBadFrame("frame too large");
    return;
  }
  std::optional<ServerMessage> message;
  try {
    message = decodeServerMessage(frame.toStdString());
  } catch (const ProtocolException& e) {
    _dropBadFrame(e.message());
    return;
  } catch (const FormatError& e) {
    // The rules reader inside "gameStarted" speaks its own error type.
    _dropBadFrame(std::string("invalid rules: ") + e.what());
    return;
  } catch (const std::exception& e) {
    // Whatever else a frame upsets, it goes alone; the connection stays.
    _dropBadFrame(e.what());
    return;
  }
  // The token and room code are stored before delivery, so a connection lost right after this
  // frame can still rejoin.
  if (const auto* token = std::get_if<SessionTokenMsg>(&*message)) _sessionToken = token->token;
  if (const auto* room = std::get_if<RoomStateMsg>(&*message)) _roomCode = room->code;
  if (_closed) return;
  // _closed is tested again on delivery, since dispose() may run while the message is queued.
  // abort() does not set it, so messages already queued then still arrive.
  _executor.post([this, alive = _alive, m = std::move(*message)] {
    if (*alive && !_closed) emit messageArrived(m);
  });
}

void GameClient::_dropBadFrame(const std::string& why) {
  qDebug().noquote() << "GameClient: dropping a bad frame: " + QString::fromStdString(why);
}

// Nothing is kept for later: a message sent without an open connection is lost, and the caller is
// not told.
void GameClient::send(const ClientMessage& message) {
  if (!_socket) return;
  if (!_ready || _socket->state() != QAbstractSocket::ConnectedState) {
    qDebug().noquote() << "GameClient: send failed: the connection is not open";
    return;
  }
  const std::string text = encode(message);
  // The count returned is in UTF-8 bytes, which is why it is compared with the encoded string's
  // size and not the QString's.
  if (_socket->sendTextMessage(QString::fromStdString(text)) != static_cast<qint64>(text.size())) {
    qDebug().noquote() << "GameClient: send failed: " + _socket->errorString();
  }
}

// Forgets the seat and reports idle, but connect() may be called again afterwards.
void GameClient::abort() {
  _aborted = true;
  _timer.cancel();
  _dropSocket();
  _sessionToken.reset();
  _roomCode.reset();
  _setStatus(ConnStatus::idle);
  _settleAttempt();
}

void GameClient::clearSession() {
  _sessionToken.reset();
  _roomCode.reset();
}

void GameClient::holdSeat(std::string code, std::string token) {
  _roomCode = std::move(code);
  _sessionToken = std::move(token);
}

// Unlike abort(), this keeps the seat's token and code and publishes no status.
void GameClient::dispose() {
  _aborted = true;
  _closed = true;
  _timer.cancel();
  _dropSocket();
  _settleAttempt();
}

void GameClient::_heard() {
  _lastHeardMs = _executor.nowMs();
  _setSilent(false);
}

void GameClient::_ping() {
  if (!_ready || !_socket) return;
  _socket->ping();
  // After a last sign of life at 0, pings at 1500, 3000 and 4500 ms pass quietly and the one at
  // 6000 marks the server silent. The connection itself stays open.
  if (_executor.nowMs() - _lastHeardMs > kSilenceMs) _setSilent(true);
}

void GameClient::_setSilent(bool silent) {
  if (_silent == silent) return;
  _silent = silent;
  emit silenceChanged(silent);
}

void GameClient::_dropSocket() {
  _ready = false;
  _pings->stop();
  // A lost connection has a banner of its own.
  _setSilent(false);
  if (QWebSocket* socket = _socket) {
    _socket = nullptr;
    // Without this, closing the socket would reach _onClosed and start a reconnection.
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState) {
      // What was just sent (a "leaveRoom") still goes out before the close.
      socket->flush();
      socket->close();
    } else {
      // A socket still opening has no close handshake to make, so it is cut at once.
      socket->abort();
    }
    // Deletion waits for the event loop because this can run inside one of the socket's own
    // signals.
    socket->deleteLater();
  }
}

void GameClient::_setStatus(ConnStatus status) {
  if (_status == status) return;
  // Stored before the signal, so a listener that calls status() reads the new value.
  _status = status;
  emit statusChanged(status);
}

}  // namespace tolvan
