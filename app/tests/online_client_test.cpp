// GameClient against a real WebSocket peer, with its timers on a virtual clock:
// refused connections, the reconnection back-off, the rejoin, abort, bad frames.
#include <QTcpServer>

#include "app_test_support.h"
#include "async/manual_executor.h"
#include "net/game_client.h"
#include "online_support.h"

namespace tolvan::testing {
namespace {

// A manual executor that remembers the delay of every timer started on it.
class RecordingExecutor : public ManualExecutor {
 public:
  // Notes the delay before handing the timer on, so delays keeps a history that a fired or
  // cancelled timer doesn't shrink; pendingTimers() counts just the live ones.
  TimerHandle postAfter(std::int64_t ms, std::function<void()> fn) override {
    delays.push_back(ms);
    return ManualExecutor::postAfter(ms, std::move(fn));
  }
  std::vector<std::int64_t> delays;
};

// A port on which nothing listens.
quint16 closedPort() {
  // Listening on port 0 lets the system pick a free port. The number has to be read before
  // close(), after which serverPort() returns 0.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

// The executor is declared before the client, so it is built first and outlives it. The signal
// lambdas hold this, so a rig has to stay where it was built.
struct ClientRig {
  explicit ClientRig(const QString& url) : client(executor, url) {
    QObject::connect(&client, &GameClient::statusChanged, [this](ConnStatus s) { statuses.push_back(s); });
    QObject::connect(&client, &GameClient::messageArrived, [this](const ServerMessage& m) { messages.push_back(m); });
  }
  // Runs the connection attempt to its end on both loops.
  void connect() {
    // The socket moves on Qt's loop and the coroutine on the executor, so each turn of the wait
    // runs both. A refused attempt also completes, so callers check the status themselves.
    Completion<void> done = launch(executor, client.connect());
    ASSERT_TRUE(waitFor([&] {
      executor.runUntilIdle();
      return done.isDone();
    }));
  }
  // Virtual time stands still here: a pending retry doesn't fire until the test calls advance().
  bool waitUntil(const std::function<bool()>& pred) {
    return waitFor([&] {
      executor.runUntilIdle();
      return pred();
    });
  }
  RecordingExecutor executor;
  GameClient client;
  std::vector<ConnStatus> statuses;
  std::vector<ServerMessage> messages;
};

// A rejoin needs both messages, the token from the first and the room code from the second. They
// travel over the socket, so callers wait for their arrival.
std::string seatMessages(FramePeer& peer) {
  peer.say(SessionTokenMsg{"secret-token", 1});
  peer.say(RoomStateMsg{"ABC234", {{0, "Ann", false, true}, {1, "Bo", false, true}}, 0, 1, false});
  return "ABC234";
}

TEST(GameClient, RefusedWithoutASeatEndsDisconnectedWithoutRetry) {
  ClientRig rig(QString("ws://127.0.0.1:%1/").arg(closedPort()));
  rig.connect();
  EXPECT_EQ(rig.statuses, (std::vector<ConnStatus>{ConnStatus::connecting, ConnStatus::disconnected}));
  EXPECT_EQ(rig.executor.pendingTimers(), 0u);
}

TEST(GameClient, SendBeforeConnectDoesNothingAndLogsNothing) {
  LogCapture log;
  ClientRig rig("ws://127.0.0.1:1/");
  rig.client.send(StartGame{});
  EXPECT_TRUE(log.lines().isEmpty());
  EXPECT_EQ(rig.client.status(), ConnStatus::idle);
}

TEST(GameClient, BacksOffWhileASeatIsHeldAndRejoinsFirst) {
  FramePeer peer;
  // Kept before the peer stops, so that a second peer can listen later on the port the client
  // retries.
  const quint16 port = peer.port();
  ClientRig rig(peer.url());
  rig.connect();
  ASSERT_EQ(rig.client.status(), ConnStatus::connected);
  seatMessages(peer);
  ASSERT_TRUE(rig.waitUntil([&] { return rig.messages.size() == 2; }));
  ASSERT_TRUE(rig.client.seatHeld());
  EXPECT_TRUE(std::holds_alternative<SessionTokenMsg>(rig.messages[0]));

  // Drops the statuses of the first connection, so the comparison below covers the loss alone.
  rig.statuses.clear();
  peer.stop();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.executor.delays.size() == 1; }));
  EXPECT_EQ(rig.statuses, (std::vector<ConnStatus>{ConnStatus::disconnected, ConnStatus::reconnecting}));

  // Every attempt fails against the closed port; each waits longer, up to 10 s.
  for (std::size_t n = 1; n < 7; ++n) {
    // Advancing by the newest delay fires just the pending retry: at n = 1 that is 500 ms, and the
    // failed attempt then records 1000.
    rig.executor.advance(rig.executor.delays.back());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.executor.delays.size() == n + 1; })) << n;
  }
  // Each delay doubles until 8000; the next would be 16000 and is held at 10000.
  EXPECT_EQ(rig.executor.delays, (std::vector<std::int64_t>{500, 1000, 2000, 4000, 8000, 10000, 10000}));
  EXPECT_EQ(rig.client.status(), ConnStatus::reconnecting);

  // The server is back: the next attempt connects and its first frame is the rejoin.
  FramePeer back(port);
  // The seventh delay, recorded by the last pass of the loop, is still pending; this fires it now
  // that the port answers.
  rig.executor.advance(10000);
  ASSERT_TRUE(rig.waitUntil([&] { return !back.frames().isEmpty(); }));
  EXPECT_EQ(back.frames().front(), R"({"v":2,"type":"rejoin","code":"ABC234","token":"secret-token"})");
  EXPECT_EQ(rig.client.status(), ConnStatus::connected);

  // A success resets the wait.
  back.stop();
  // Seven delays came from the first outage, so the eighth is the first of the new one.
  ASSERT_TRUE(rig.waitUntil([&] { return rig.executor.delays.size() == 8; }));
  EXPECT_EQ(rig.executor.delays.back(), 500);
}

TEST(GameClient, AClearedSessionOrAbortEndsTheSeries) {
  FramePeer peer;
  ClientRig rig(peer.url());
  rig.connect();
  seatMessages(peer);
  ASSERT_TRUE(rig.waitUntil([&] { return rig.client.seatHeld(); }));
  // Cleared before the peer stops, so the loss finds no seat to return to.
  rig.client.clearSession();
  peer.stop();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.client.status() == ConnStatus::disconnected; }));
  // The history rather than pendingTimers(): it shows that no retry was even started, not just
  // that none is left.
  EXPECT_TRUE(rig.executor.delays.empty());

  // With a seat held and a retry pending, abort cancels it and returns to idle.
  FramePeer second;
  ClientRig other(second.url());
  other.connect();
  seatMessages(second);
  ASSERT_TRUE(other.waitUntil([&] { return other.client.seatHeld(); }));
  second.stop();
  ASSERT_TRUE(other.waitUntil([&] { return other.executor.pendingTimers() == 1; }));
  other.client.abort();
  EXPECT_EQ(other.client.status(), ConnStatus::idle);
  EXPECT_EQ(other.executor.pendingTimers(), 0u);
  EXPECT_FALSE(other.client.seatHeld());
}

TEST(GameClient, AbortWhileOpeningLeavesIdleAndTheChannelClosed) {
  FramePeer peer;
  ClientRig rig(peer.url());
  Completion<void> done = launch(rig.executor, rig.client.connect());
  // Runs the coroutine up to its wait on the socket; Qt's loop hasn't turned yet, so the handshake
  // can't have finished.
  rig.executor.runUntilIdle();
  ASSERT_EQ(rig.client.status(), ConnStatus::connecting);
  rig.client.abort();
  // The aborted connect() still has to complete, or whoever awaits it would hang.
  ASSERT_TRUE(rig.waitUntil([&] { return done.isDone(); }));
  // Real time, for late socket events to arrive: the checks below are about nothing more
  // happening.
  QTest::qWait(100);
  EXPECT_EQ(rig.client.status(), ConnStatus::idle);
  EXPECT_FALSE(peer.connected());
  EXPECT_EQ(rig.statuses.back(), ConnStatus::idle);
}

TEST(GameClient, BadFramesAreDroppedWithTheLogLineAndTheRestFlows) {
  LogCapture log;
  FramePeer peer;
  ClientRig rig(peer.url());
  rig.connect();
  peer.say(QString("{not json"));
  // Well-formed apart from its length, so size alone can be the reason for dropping it.
  peer.say(QString(R"({"v":2,"type":"pong","pad":")") + QString(8200, 'x') + "\"}");
  peer.say(QString(R"({"v":2,"type":"lobbyParty"})"));
  // A known type in valid JSON, refused for its values: 6 and 6 where 7 and 3 are required.
  peer.say(QString(R"({"v":2,"type":"gameStarted","rules":{"cardsPerHand":6,"widowSize":6},"seedCommitment":""})"));
  // Frames arrive in order, so once this one is through, the four before it have been handled.
  peer.say(PongMsg{});
  ASSERT_TRUE(rig.waitUntil([&] { return !rig.messages.empty(); }));
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<PongMsg>(rig.messages[0]));
  QStringList dropped;
  for (const QString& line : log.lines()) {
    // 34 is the length of the prefix matched here, which leaves the bare reason.
    if (line.startsWith("GameClient: dropping a bad frame: ")) dropped.append(line.mid(34));
  }
  ASSERT_EQ(dropped.size(), 4);
  // Only the start is compared, since the rest is the detail of the parse error.
  EXPECT_TRUE(dropped[0].startsWith("invalid JSON: ")) << dropped[0].toStdString();
  EXPECT_EQ(dropped[1], "frame too large");
  EXPECT_EQ(dropped[2], "unknown server message type: lobbyParty");
  EXPECT_EQ(dropped[3], "invalid rules: a table deals seven cards a seat and a widow of three");
  EXPECT_EQ(rig.client.status(), ConnStatus::connected);
}

TEST(GameClient, BackOffDelays) {
  const std::vector<std::int64_t> expected = {500, 1000, 2000, 4000, 8000, 10000, 10000, 10000};
  for (int n = 0; n < static_cast<int>(expected.size()); ++n) EXPECT_EQ(GameClient::reconnectDelayMs(n), expected[n]);
  // Doubling 500 a thousand times would overflow 64 bits, so the cap has to hold for huge attempt
  // numbers too.
  EXPECT_EQ(GameClient::reconnectDelayMs(1000), 10000);
}

}  // namespace
}  // namespace tolvan::testing
