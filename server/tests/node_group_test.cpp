// Several real tolvan-server nodes sharing a real redis-server on loopback:
// a table played by people connected to different nodes, a rejoin through
// another node, quick match across nodes, a node killed mid-match, the
// links between nodes refused without the secret, and a polite stop.
#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::eventually;
using testing::freePort;
using testing::events;
using testing::hiddenCardBreach;
using testing::playTogether;
using testing::runServer;
using testing::ServerProcess;
using testing::WsClient;
namespace fs = std::filesystem;

// Starts a private redis-server and one or more node processes for a test, connects players as
// WebSocket clients to chosen nodes, and judges the nodes by what the players receive, what Redis
// holds, what the logs say and how the processes exit. The fixture owns Redis, the secret file and
// the nodes; a node is started with Redis's url and the secret's path, so both must exist first.
// Tests of the links between nodes learn the internal ports from Redis and speak to them over raw
// sockets. Where redis-server is not found, the fixture skips its tests.
std::string redisBinary() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
    const std::string path = std::string(dir) + "/redis-server";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// A redis-server of its own on a free loopback port, with no persistence,
// in a temporary folder, with any further settings; stopped with the object.
// The test's own connection logs in with adminPassword when one is given.
class RedisProcess {
 public:
  explicit RedisProcess(std::vector<std::string> settings = {}, std::string adminPassword = "")
      : _folder(fs::temp_directory_path() / ("tolvan_redis_" + std::to_string(getpid()) + "_" + std::to_string(serial++))),
        _adminPassword(std::move(adminPassword)) {
    fs::create_directories(_folder);
    _port = freePort();
    // The parent keeps the child's pid for stop(), while the child turns into redis-server. Should
    // execv fail, the child leaves through _exit, so it neither returns into the tests nor runs
    // exit handlers inherited from them.
    _pid = fork();
    if (_pid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string port = std::to_string(_port);
      const std::string binary = redisBinary();
      const std::string folder = _folder.string();
      // The empty value after --save turns snapshots off, as --appendonly no does for the log of
      // writes. Redis takes the words after a --name as that setting's values up to the next
      // --name, which is how one setting can span several elements here.
      std::vector<std::string> args = {binary, "--port", port, "--bind", "127.0.0.1", "--save", "", "--appendonly",
                                       "no", "--dir", folder, "--loglevel", "warning"};
      args.insert(args.end(), settings.begin(), settings.end());
      std::vector<char*> argv;
      // These pointers reach into the strings of args, so args must not change between here and
      // execv.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // A successful fork does not mean Redis is listening yet, so connecting is retried. The
    // connection that succeeds stays in _context and serves ask() from then on.
    if (!eventually([&] { return connected(); })) throw std::runtime_error("redis-server did not start");
  }
  ~RedisProcess() {
    if (_context) redisFree(_context);
    stop();
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }
  // Waits for the process to end, so its port no longer answers once this returns. Clearing the
  // pid makes a second call do nothing, which the outage test needs: it stops Redis itself and the
  // destructor calls this again. The guard also keeps -1 away from kill, where it would mean every
  // process this user may signal.
  void stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
  }
  // Carries a user name at most, placed before the host with an @. A node gets the password from a
  // file instead, and refuses a url that holds one.
  std::string url(const std::string& user = "") const {
    return "redis://" + (user.empty() ? "" : user + "@") + "127.0.0.1:" + std::to_string(_port);
  }

  // One reply as text: strings, and array elements joined by newlines.
  std::string ask(const std::vector<std::string>& args) {
    // Passing lengths beside the pointers sends each argument as it is, so spaces or percent signs
    // in a value are not read as separators or format marks.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    // A null reply means the connection itself failed. An error or nil reply is not null: it
    // matches none of the branches below and comes back as empty text, so a caller cannot tell it
    // from an empty value.
    if (!reply) throw std::runtime_error("redis went away");
    std::string out;
    if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS) out.assign(reply->str, reply->len);
    if (reply->type == REDIS_REPLY_INTEGER) out = std::to_string(reply->integer);
    for (std::size_t i = 0; reply->type == REDIS_REPLY_ARRAY && i < reply->elements; ++i) {
      out += std::string(reply->element[i]->str, reply->element[i]->len) + "\n";
    }
    freeReplyObject(reply);
    return out;
  }
  std::vector<std::string> keys(const std::string& pattern) {
    std::vector<std::string> out;
    // Each element ends in a newline, so a reply of keys a and b reads as two lines and getline
    // yields no empty third one. No match gives an empty list.
    std::stringstream lines(ask({"KEYS", pattern}));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

 private:
  // One attempt, repeated by the constructor. hiredis can return a context that carries an error,
  // and that one must be freed before the next attempt replaces the pointer.
  bool connected() {
    _context = redisConnect("127.0.0.1", _port);
    if (_context && !_context->err) {
      if (!_adminPassword.empty()) freeReplyObject(redisCommand(_context, "AUTH %s", _adminPassword.c_str()));
      return true;
    }
    if (_context) redisFree(_context);
    _context = nullptr;
    return false;
  }
  // Keeps the folders of several servers in one test process apart, as the password test runs two
  // at once; the pid in the name separates parallel test processes.
  static inline int serial = 0;
  fs::path _folder;
  std::string _adminPassword;
  unsigned short _port = 0;
  // Above zero only while there is a child to stop.
  int _pid = -1;
  redisContext* _context = nullptr;
};

// One person against two computers, dealt.
void openAndDeal(WsClient& client, const std::string& name) {
  client.send(CreateRoom{name, 0, GameRules{}});
  client.nextOf<RoomStateMsg>();
  client.send(StartGame{});
  client.nextOf<GameStartedMsg>();
}

// Each test gets a fresh Redis and adds nodes to it with startNode(). Tests that stop or kill a
// process leave its object in place, so TearDown meets the same members either way.
class NodeGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves redis null and secretPath empty. TearDown still runs after it, so it must
    // cope with both.
    if (redisBinary().empty()) GTEST_SKIP() << "redis-server is not installed: scripts/install-deps installs it";
    redis = std::make_unique<RedisProcess>();
    secretPath = fs::temp_directory_path() / ("tolvan_node_secret_" + std::to_string(getpid()));
    // The stream is a temporary, closed at the end of this statement, so the secret is on disk
    // before a node can be told to read it.
    std::ofstream(secretPath) << secret << '\n';
  }
  void TearDown() override {
    // Nodes go before Redis, so that the directory is still there while their processes are being
    // wound up.
    nodes.clear();
    redis.reset();
    std::error_code ignored;
    fs::remove(secretPath, ignored);
  }
  // The extra arguments follow the defaults, and a repeated option takes its later value: the
  // password test passes a second --directory this way to move its nodes to another Redis. The
  // reference stays valid as more nodes start, because the vector holds pointers. The lifetime of
  // 3000 ms is short enough for a test to wait until a killed node's keys run out.
  ServerProcess& startNode(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--directory", redis->url(), "--node-secret-file", secretPath.string(),
                                     "--node-ttl-ms", "3000"};
    args.insert(args.end(), extra.begin(), extra.end());
    nodes.push_back(std::make_unique<ServerProcess>(args));
    return *nodes.back();
  }
  // The port a node takes links on, as its log says; 0 when it does not.
  unsigned short linkPortOf(const ServerProcess& node) {
    for (const unsigned short port : linkPorts()) {
      // The newline closes the number, so that port 4012 is not found inside a log line about port
      // 40123.
      if (node.log().find("takes links on 127.0.0.1:" + std::to_string(port) + "\n") != std::string::npos) return port;
    }
    return 0;
  }
  // The internal addresses the nodes published.
  std::vector<unsigned short> linkPorts() {
    std::vector<unsigned short> out;
    for (const auto& key : redis->keys("tolvan:node:*")) {
      const std::string address = redis->ask({"GET", key});
      out.push_back(static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1))));
    }
    return out;
  }

  // Its 42 characters lie within the 32 to 1024 that a node demands. Tests search logs, output and
  // requests for this exact text.
  const std::string secret = "a-test-secret-of-the-node-group-0123456789";
  std::unique_ptr<RedisProcess> redis;
  fs::path secretPath;
  std::vector<std::unique_ptr<ServerProcess>> nodes;
};

TEST_F(NodeGroup, PeopleOnDifferentNodesPlayOneTableAndRedisHoldsNoSecret) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
  WsClient a(one.port()), b(two.port()), c(two.port());
  a.send(CreateRoom{"Ann", 1, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b.send(JoinRoom{code, "Bob"});
  EXPECT_EQ(b.nextOf<SessionTokenMsg>().seat, 1);
  // The spaces around the code check that a node trims what a person typed before looking the
  // table up.
  c.send(JoinRoom{" " + code + " ", "Cy"});
  EXPECT_EQ(c.nextOf<SessionTokenMsg>().seat, 2);
  EXPECT_EQ(c.nextOf<RoomStateMsg>().code, code);
  a.send(StartGame{});
  const std::string commitment = b.nextOf<GameStartedMsg>().seedCommitment;

  // No token, nor anything of the deal, is stored in the clear.
  std::vector<std::string> secrets = {commitment};
  // Tokens come from the messages already received, so this works whatever nextOf() has read past.
  // at(0) throws when a client has no token, rather than leaving it out of the search.
  for (WsClient* client : {&a, &b, &c}) secrets.push_back(all<SessionTokenMsg>(client->received).at(0).token);
  const auto stored = redis->keys("*");
  // Without this, an empty Redis would let the loop below pass having checked nothing.
  EXPECT_FALSE(stored.empty());
  for (const std::string& key : stored) {
    const std::string type = redis->ask({"TYPE", key});
    const std::string value = redis->ask({type == "set" ? "SMEMBERS" : "GET", key});
    // PTTL answers -1 for a key with no expiry and -2 for a missing one, so only a key with time
    // left to run passes.
    EXPECT_GT(std::stoll(redis->ask({"PTTL", key})), 0) << key << " would outlive its node";
    for (const std::string& s : secrets) {
      EXPECT_EQ((key + value).find(s), std::string::npos) << key << " holds a secret";
    }
  }

  playTogether({&a, &b, &c});
  // The list is in seat order: Ann opened the table and holds seat 0, Bob and Cy were given 1 and
  // 2. The seat number tells the check whose cards that client may see.
  for (int seat = 0; WsClient* client : {&a, &b, &c}) {
    EXPECT_EQ(hiddenCardBreach(client->received, seat), "") << "seat " << seat;
    EXPECT_FALSE(all<DecisionRequestMsg>(client->received).empty());
    ++seat;
  }
  // Ann is on the first node, Bob and Cy on the second. Equal lists mean the same events in the
  // same order, with none lost or doubled between nodes.
  EXPECT_EQ(events<CardPlayedEvent>(a.received), events<CardPlayedEvent>(b.received));
  EXPECT_EQ(events<RoundScoredEvent>(a.received), events<RoundScoredEvent>(c.received));
}

TEST_F(NodeGroup, RejoinThroughAnotherNodeResyncsAndPlaysOn) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
  WsClient a(one.port());
  auto b = std::make_unique<WsClient>(one.port());
  a.send(CreateRoom{"Ann", 0, GameRules{}});
  const std::string code = a.nextOf<RoomStateMsg>().code;
  b->send(JoinRoom{code, "Bob"});
  const std::string token = b->nextOf<SessionTokenMsg>().token;
  a.send(StartGame{});
  b->nextOf<GameStartedMsg>();
  b->dropConnection();

  WsClient again(two.port());
  // The refusal must leave the connection usable, since the correct token follows on the same
  // socket.
  again.send(Rejoin{code, "not-the-token"});
  EXPECT_EQ(again.nextError().code, ErrorCode::invalidToken);
  again.send(Rejoin{code, token});
  again.nextOf<ResyncStartMsg>();
  again.nextOf<ResyncEndMsg>();
  playTogether({&a, &again});
  // Exactly one finish: the resync neither lost the end of the match nor delivered it twice.
  EXPECT_EQ(events<MatchFinishedEvent>(again.received).size(), 1u);
}

TEST_F(NodeGroup, QuickMatchSeatsPlayersOfThreeNodesAtOneTable) {
  std::vector<WsClient*> players;
  std::vector<std::unique_ptr<WsClient>> owned;
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    ServerProcess& node = startNode();
    // The clients are owned apart from the raw pointers that playTogether() takes, and both lists
    // live until the test ends.
    owned.push_back(std::make_unique<WsClient>(node.port()));
    owned.back()->send(QuickMatch{"P" + std::to_string(i), 0, GameRules{}});
    codes.push_back(owned.back()->nextOf<RoomStateMsg>().code);
    players.push_back(owned.back().get());
    // The next node finds the table once its node has offered it.
    if (i == 0) {
      ASSERT_TRUE(eventually([&] { return !redis->keys("tolvan:quick:*").empty(); }));
    }
  }
  EXPECT_EQ(codes[1], codes[0]);
  EXPECT_EQ(codes[2], codes[0]);
  playTogether(players);
  // A full table is no longer offered.
  EXPECT_TRUE(eventually([&] {
    // The offers are sets of table codes, so the check looks for this table's code in each set
    // instead of expecting no sets at all. It is retried because the withdrawal need not be
    // visible the moment the match ends.
    for (const auto& queue : redis->keys("tolvan:quick:*")) {
      if (redis->ask({"SMEMBERS", queue}).find(codes[0]) != std::string::npos) return false;
    }
    return true;
  }));
}

TEST_F(NodeGroup, KilledNodeGivesItsPlayersAClearErrorAndOtherNodesPlayOn) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
  // The table is opened through the second node and Rel joins it through the first, so killing the
  // second takes the table away while Rel's own connection is to a node that lives on.
  WsClient host(two.port());
  auto relayed = std::make_unique<WsClient>(one.port());
  host.send(CreateRoom{"Hal", 0, GameRules{}});
  const std::string code = host.nextOf<RoomStateMsg>().code;
  const std::string hostToken = all<SessionTokenMsg>(host.received).at(0).token;
  relayed->send(JoinRoom{code, "Rel"});
  const std::string relayedToken = relayed->nextOf<SessionTokenMsg>().token;
  host.send(StartGame{});
  relayed->nextOf<GameStartedMsg>();
  // A table of the node that stays.
  WsClient other(one.port());
  openAndDeal(other, "Oda");

  // SIGKILL cannot be caught, so the node gets no chance to close links or delete its keys. What
  // follows rests on the surviving node and on expiry.
  kill(two.pid(), SIGKILL);
  EXPECT_TRUE(relayed->closedByServer());
  // Both the relayed player and the host come back through the surviving node. Their tokens were
  // valid, yet the answer must be that the table is gone, not that the token is wrong.
  for (const std::string& token : {relayedToken, hostToken}) {
    WsClient back(one.port());
    back.send(Rejoin{code, token});
    EXPECT_EQ(back.nextError().code, ErrorCode::roomNotFound);
  }
  other.playToEnd();
  // Without renewal the dead node's entries go with its liveness key.
  EXPECT_TRUE(eventually([&] { return redis->keys("tolvan:table:" + code).empty(); }));
}

TEST_F(NodeGroup, RedisOutageRefusesNewTablesWhileRunningOnesPlayOn) {
  ServerProcess& node = startNode({"--admin-listen", "127.0.0.1:0"});
  WsClient a(node.port()), b(node.port());
  // The match has to be dealt before Redis stops, since opening a table needs the directory and
  // playing on must not.
  openAndDeal(a, "Ann");
  EXPECT_EQ(testing::httpGet(node.adminPort(), "/readyz").first, 200);
  redis->stop();
  b.send(CreateRoom{"Bob", 0, GameRules{}});
  // Waiting for this error also makes sure that the node has met the outage before readiness and
  // the failure counter are read.
  EXPECT_EQ(b.nextError().code, ErrorCode::serverFull);
  // A load balancer hears it too, and the failed round trips are counted.
  EXPECT_EQ(testing::httpGet(node.adminPort(), "/readyz"),
            std::make_pair(503, std::string("not ready: the room directory cannot be reached\n")));
  EXPECT_GT(testing::metricSample(testing::httpGet(node.adminPort(), "/metrics").second, "tolvan_directory_failures_total"), 0);
  b.send(JoinRoom{"ABCDEF", "Bob"});
  EXPECT_EQ(b.nextError().code, ErrorCode::roomNotFound);
  a.playToEnd();
}

// ----- Raw loopback sockets, for a stranger that speaks no WebSocket -----

// A TCP connection from the given loopback address; -1 when it fails.
int connectFrom(const std::string& from, unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. The loop then gives up quietly, as callers expect the node to
    // hang up on them midway.
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// Reads until the text ends with `end`, the peer closes, or timeoutMs of
// silence; whether the peer closed.
bool readFor(int fd, std::string& into, int timeoutMs, const std::string& end = "") {
  char chunk[4096];
  for (;;) {
    // Tested before waiting, so text that already ends in the mark returns at once. Reaching the
    // mark or running out of time both give false; the caller tells them apart by looking at the
    // text.
    if (!end.empty() && into.size() >= end.size() && into.compare(into.size() - end.size(), end.size(), end) == 0) {
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    // With an end mark, one byte is read at a time so that nothing behind the mark is swallowed.
    // After an answer's blank line, the next call still finds whatever the peer sent next.
    const ssize_t n = recv(fd, chunk, end.empty() ? sizeof chunk : 1, 0);
    if (n <= 0) return true;
    into.append(chunk, static_cast<std::size_t>(n));
  }
}

// Whether each connection is closed by the other side within timeoutMs.
std::vector<bool> closedWithin(const std::vector<int>& fds, int timeoutMs) {
  std::vector<bool> closed(fds.size(), false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    std::vector<pollfd> polls;
    // poll skips negative descriptors, so connections found closed drop out while the indexes of
    // polls and fds stay in step. A connection that failed to open is -1 as well and therefore
    // counts as not closed.
    for (std::size_t i = 0; i < fds.size(); ++i) polls.push_back({closed[i] ? -1 : fds[i], POLLIN, 0});
    if (poll(polls.data(), polls.size(), 50) < 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      char c;
      // Readiness alone may mean data, so a one-byte read decides: 0 or an error means closed,
      // while a byte received means still open.
      if (!closed[i] && polls[i].revents != 0) closed[i] = recv(fds[i], &c, 1, MSG_DONTWAIT) <= 0;
    }
  }
  return closed;
}

// The most memory the process has held at once so far, in kB.
long peakResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel keeps this high-water mark, which does not drop when memory is given back, so a
    // brief spike between two readings still shows. For "VmHWM:   12345 kB" stol skips the blanks
    // and stops before the unit, giving 12345.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Ends with the blank line that closes the headers. A caller that announces a body appends it
// after the returned text.
std::string upgradeRequest(const std::vector<std::string>& extraHeaders) {
  std::string request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  for (const std::string& h : extraHeaders) request += h + "\r\n";
  return request + "\r\n";
}

// Serves both as a well-formed challenge and as a made-up proof. The hand-built frame header below
// states its length of 64, so the two must change together.
const std::string kSomeChallenge = std::string(64, 'a');

TEST_F(NodeGroup, LinksBetweenNodesMustProveTheSecretWhichNeverTravels) {
  startNode();
  const auto ports = linkPorts();
  ASSERT_EQ(ports.size(), 1u);
  // Showing the secret itself is no proof, nor is a proof that fits no challenge.
  struct Attempt {
    std::vector<std::string> headers;
    bool upgraded;
  };
  // A well-formed challenge alone earns the upgrade; the secret sent openly and a challenge that
  // is too short do not. In each case the connection must still end without a further byte.
  const std::vector<Attempt> attempts = {
      {{}, false},
      {{"X-Tolvan-Node: " + secret}, false},
      {{"X-Tolvan-Node-Challenge: short"}, false},
      {{"X-Tolvan-Node-Challenge: " + kSomeChallenge}, true},
  };
  for (const Attempt& attempt : attempts) {
    const int fd = connectFrom("127.0.0.1", ports[0]);
    sendAll(fd, upgradeRequest(attempt.headers));
    std::string answer;
    readFor(fd, answer, 5000, "\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 101", 0) == 0, attempt.upgraded) << answer;
    // A made-up proof as the first frame, masked with zeros, closes it unanswered.
    sendAll(fd, std::string("\x81\xC0\x00\x00\x00\x00", 6) + kSomeChallenge);
    std::string after;
    EXPECT_TRUE(readFor(fd, after, 5000));
    EXPECT_EQ(after, "");
    close(fd);
  }
  EXPECT_EQ(nodes[0]->log().find(secret), std::string::npos);
  EXPECT_NE(nodes[0]->log().find("refused a node link from 127.0.0.1: not authenticated"), std::string::npos);
}

// Whoever can write to Redis names a listener of theirs as a node and
// passes on, or forges, a real node's answer. The node that calls it must
// send neither the secret nor anything of the player's.
TEST_F(NodeGroup, AListenerNamedAsANodeInRedisLearnsNothing) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
  const unsigned short realLink = linkPortOf(two);
  ASSERT_NE(realLink, 0);
  for (const bool forge : {false, true}) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor fake(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string fakeAddress = "127.0.0.1:" + std::to_string(fake.local_endpoint().port());
    // Two keys make the detour: the table's key names a node id, and that id's key gives the
    // address to call. The second round writes both again, as the listener then has a new port.
    redis->ask({"SET", "tolvan:node:0badc0de0badc0de", fakeAddress});
    redis->ask({"SET", "tolvan:table:QWERTY", "0badc0de0badc0de"});
    std::string request;
    std::string afterAnswer;
    bool callerClosed = false;
    std::thread listener([&] {
      boost::asio::ip::tcp::socket caller(io);
      fake.async_accept(caller, [](boost::system::error_code) {});
      // Bounds the wait for a caller. If none comes, the thread ends with an empty request, and
      // join() below returns instead of hanging.
      io.run_for(std::chrono::seconds(5));
      if (!caller.is_open()) return;
      const int in = caller.native_handle();
      readFor(in, request, 5000, "\r\n\r\n");
      // Passed on to a real node, whose answer goes back, as it is or forged.
      const int out = connectFrom("127.0.0.1", realLink);
      sendAll(out, request);
      std::string answer;
      readFor(out, answer, 5000, "\r\n\r\n");
      if (const auto at = answer.find("X-Tolvan-Node-Proof: "); forge && at != std::string::npos) {
        // The header name with its colon and space is 21 characters long, so this is the first
        // character of the proof. It becomes 1 if it was 0 and otherwise 0, so the forged proof
        // always differs from the real one.
        char& digit = answer[at + 21];
        digit = digit == '0' ? '1' : '0';
      }
      sendAll(in, answer);
      callerClosed = readFor(in, afterAnswer, 3000);
      close(out);
    });
    // An exception must not leave this block before the join: destroying a thread that is still
    // joinable ends the whole process.
    try {
      WsClient a(one.port());
      a.send(JoinRoom{"QWERTY", "Ann"});
      EXPECT_EQ(a.nextError().code, ErrorCode::roomNotFound);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the player heard nothing: " << e.what();
    }
    // The thread writes request, afterAnswer and callerClosed without a lock, so they may be read
    // only after this.
    listener.join();
    EXPECT_NE(request.find("X-Tolvan-Node-Challenge"), std::string::npos);
    EXPECT_EQ(request.find(secret), std::string::npos) << request;
    EXPECT_TRUE(callerClosed) << (forge ? "forged" : "passed on");
    EXPECT_EQ(afterAnswer.size(), 0u) << "the node sent frames to a listener that proved nothing";
  }
  EXPECT_NE(one.log().find("it did not prove the nodes' secret"), std::string::npos);
}

TEST_F(NodeGroup, TheLinkListenerReadsNoBodiesAndHoldsFewStrangersPerAddress) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
  const unsigned short link = linkPortOf(one);
  ASSERT_NE(link, 0);
  // Requests with a megabyte of body each, 48 at once, twice over: refused at
  // their headers, so the node never holds their bodies.
  const long before = peakResidentKb(one.pid());
  for (int run = 0; run < 2; ++run) {
    std::vector<std::thread> senders;
    for (int i = 0; i < 48; ++i) {
      senders.emplace_back([&] {
        const int fd = connectFrom("127.0.0.4", link);
        if (fd < 0) return;
        // The body's 1 << 20 bytes match the announced 1048576. The node may hang up partway, and
        // sendAll() then stops.
        sendAll(fd, upgradeRequest({"X-Tolvan-Node-Challenge: " + kSomeChallenge, "Content-Length: 1048576"}) +
                        std::string(1 << 20, 'x'));
        std::string ignored;
        readFor(fd, ignored, 5000);
        close(fd);
      });
    }
    for (auto& t : senders) t.join();
  }
  // The limit is 16 MiB, while one round of 48 requests carries 48 MiB of bodies. Keeping even a
  // third of them at once would use it up.
  EXPECT_LT(peakResidentKb(one.pid()) - before, 16 * 1024) << "kB more at the peak";

  // Strangers that connect and say nothing: 256 of one address are held for
  // a while, the rest are closed at once.
  std::vector<int> silent;
  for (int i = 0; i < 300; ++i) silent.push_back(connectFrom("127.0.0.3", link));
  const auto closed = closedWithin(silent, 1000);
  // 300 attempts less the 256 held leaves 44. A different source address from the senders above
  // keeps their connections out of this count.
  EXPECT_EQ(std::count(closed.begin(), closed.end(), true), 44) << "of 300 silent connections";
  // Meanwhile the nodes' own links still come through.
  WsClient host(one.port()), guest(two.port());
  host.send(CreateRoom{"Hal", 0, GameRules{}});
  const std::string code = host.nextOf<RoomStateMsg>().code;
  guest.send(JoinRoom{code, "Gus"});
  EXPECT_EQ(guest.nextOf<SessionTokenMsg>().seat, 1);
  for (const int fd : silent) close(fd);
}

TEST_F(NodeGroup, BadNodeSettingsStopTheServerWithAClearMessage) {
  const fs::path shortSecret = secretPath.string() + ".short";
  std::ofstream(shortSecret) << "too-short\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 marks settings that are wrong in themselves; status 1 marks good settings that meet a
  // directory which does not answer, here a free port with nothing behind it.
  const std::vector<Case> cases = {
      {{"--directory", redis->url()}, 2, "--directory needs --node-secret-file"},
      {{"--directory", redis->url(), "--node-secret-file", shortSecret.string()}, 2,
       "the node secret file must hold 32 to 1024 printable characters"},
      {{"--directory", redis->url(), "--node-secret-file", "/nonexistent/secret"}, 2,
       "the node secret file cannot be read"},
      {{"--directory", "http://127.0.0.1:6379", "--node-secret-file", secretPath.string()}, 2,
       "the directory must be redis://HOST:PORT"},
      {{"--directory", "redis://127.0.0.1:" + std::to_string(freePort()), "--node-secret-file", secretPath.string()},
       1, "the room directory cannot be reached"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto [status, text] = runServer(args);
    EXPECT_EQ(status, c.status) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(text.find(secret), std::string::npos);
  }
  fs::remove(shortSecret);
}

TEST_F(NodeGroup, ADirectoryBehindAPasswordIsReachedWithTheOneFromAFile) {
  const std::string admin = "the-admin-password-of-this-test-7c41";
  const std::string password = "the-node-password-of-this-test-2e90";
  // Redis as a deployment locks it: a password for its default user, and a
  // user of the nodes' own that may touch their keys only.
  RedisProcess locked({"--requirepass", admin, "--user", "tolvan", "on", ">" + password, "~tolvan:*", "+@all"}, admin);
  const fs::path passwordPath = secretPath.string() + ".redis";
  const fs::path wrongPath = secretPath.string() + ".wrong";
  const fs::path emptyPath = secretPath.string() + ".empty";
  std::ofstream(passwordPath) << password << '\n';
  std::ofstream(wrongPath) << "not-" << password << '\n';
  std::ofstream(emptyPath) << '\n';
  const std::string url = locked.url("tolvan");

  ServerProcess& one = startNode({"--directory", url, "--directory-password-file", passwordPath.string()});
  ServerProcess& two = startNode({"--directory", url, "--directory-password-file", passwordPath.string()});
  // Shows that both nodes registered in the locked Redis and not in the fixture's open one, whose
  // url startNode() also passes.
  EXPECT_EQ(locked.keys("tolvan:node:*").size(), 2u);
  WsClient host(one.port()), guest(two.port());
  host.send(CreateRoom{"Hal", 0, GameRules{}});
  const std::string code = host.nextOf<RoomStateMsg>().code;
  guest.send(JoinRoom{code, "Gus"});
  EXPECT_EQ(guest.nextOf<SessionTokenMsg>().seat, 1);

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string withPassword = "redis://tolvan:" + password + "@127.0.0.1:" + url.substr(url.rfind(':') + 1);
  // In order: a wrong password, none at all, the nodes' password offered for the default user, a
  // file with nothing but a newline, and a password inside the url. The first three are refused by
  // Redis and give 1; the last two are bad settings and give 2.
  const std::vector<Case> cases = {
      {{"--directory", url, "--directory-password-file", wrongPath.string()}, 1,
       "the room directory refused the password"},
      {{"--directory", url}, 1, "the room directory refused a command"},
      {{"--directory", locked.url(), "--directory-password-file", passwordPath.string()}, 1,
       "the room directory refused the password"},
      {{"--directory", url, "--directory-password-file", emptyPath.string()}, 2,
       "the directory password file must hold 1 to 1024 printable characters"},
      {{"--directory", withPassword}, 2, "the directory's password belongs in --directory-password-file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--node-secret-file", secretPath.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto [status, text] = runServer(args);
    EXPECT_EQ(status, c.status) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << "a password was written out";
  }
  for (const ServerProcess* node : {&one, &two}) EXPECT_EQ(node->log().find(password), std::string::npos);
  for (const fs::path& path : {passwordPath, wrongPath, emptyPath}) fs::remove(path);
}

TEST_F(NodeGroup, SigtermLetsTheRunningMatchFinishAndOpensNoTable) {
  ServerProcess& node = startNode({"--drain-ms", "30000"});
  // The idle player connects before the signal, because a draining node takes no new connections
  // and the refusal of a new table could not be seen otherwise.
  WsClient a(node.port()), idle(node.port());
  openAndDeal(a, "Ann");
  kill(node.pid(), SIGTERM);
  // Once draining, the node takes no connection and opens no table.
  ASSERT_TRUE(eventually([&] {
    try {
      WsClient late(node.port(), 1);
      return false;
    } catch (const std::exception&) {
      return true;
    }
  }));
  idle.send(CreateRoom{"Ida", 0, GameRules{}});
  EXPECT_EQ(idle.nextError().code, ErrorCode::serverFull);
  a.playToEnd();
  EXPECT_TRUE(eventually([&] { return node.exited(); }));
  EXPECT_NE(node.log().find("every match has finished"), std::string::npos);
  // Looked at once the process has exited, without the wait for expiry that the killed node's
  // entries need.
  EXPECT_TRUE(redis->keys("tolvan:*").empty()) << "a node stopped politely leaves nothing behind";
}

}  // namespace
}  // namespace tolvan::server
