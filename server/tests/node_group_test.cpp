// Several real tolvan-server nodes sharing a real redis-server on loopback:
// a table played by people connected to different nodes, a rejoin through
// another node, quick match across nodes, a node killed mid-match, the
// links between nodes refused without the secret, and a polite stop.
#include <hiredis/hiredis.h>
#include <fcntl.h>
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
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::all;
using testing::events;
using testing::hiddenCardBreach;
using testing::playTogether;
using testing::ServerProcess;
using testing::WsClient;
namespace fs = std::filesystem;

std::string redisBinary() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
    const std::string path = std::string(dir) + "/redis-server";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

unsigned short freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// Polls up to five seconds: for what another process does in its own time.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A redis-server of its own on a free loopback port, with no persistence,
// in a temporary folder; stopped with the object.
class RedisProcess {
 public:
  RedisProcess() : _folder(fs::temp_directory_path() / ("tolvan_redis_" + std::to_string(getpid()))) {
    fs::create_directories(_folder);
    _port = freePort();
    _pid = fork();
    if (_pid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string port = std::to_string(_port);
      const std::string binary = redisBinary();
      const std::string folder = _folder.string();
      execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
            "--appendonly", "no", "--dir", folder.c_str(), "--loglevel", "warning", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!eventually([&] { return connected(); })) throw std::runtime_error("redis-server did not start");
  }
  ~RedisProcess() {
    if (_context) redisFree(_context);
    stop();
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }
  void stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
  }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(_port); }

  // One reply as text: strings, and array elements joined by newlines.
  std::string ask(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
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
    std::stringstream lines(ask({"KEYS", pattern}));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

 private:
  bool connected() {
    _context = redisConnect("127.0.0.1", _port);
    if (_context && !_context->err) return true;
    if (_context) redisFree(_context);
    _context = nullptr;
    return false;
  }
  fs::path _folder;
  unsigned short _port = 0;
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

class NodeGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (redisBinary().empty()) GTEST_SKIP() << "redis-server is not installed: scripts/install-deps installs it";
    redis = std::make_unique<RedisProcess>();
    secretPath = fs::temp_directory_path() / ("tolvan_node_secret_" + std::to_string(getpid()));
    std::ofstream(secretPath) << secret << '\n';
  }
  void TearDown() override {
    nodes.clear();
    redis.reset();
    std::error_code ignored;
    fs::remove(secretPath, ignored);
  }
  ServerProcess& startNode(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--directory", redis->url(), "--node-secret-file", secretPath.string(),
                                     "--node-ttl-ms", "3000"};
    args.insert(args.end(), extra.begin(), extra.end());
    nodes.push_back(std::make_unique<ServerProcess>(args));
    return *nodes.back();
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
  c.send(JoinRoom{" " + code + " ", "Cy"});
  EXPECT_EQ(c.nextOf<SessionTokenMsg>().seat, 2);
  EXPECT_EQ(c.nextOf<RoomStateMsg>().code, code);
  a.send(StartGame{});
  const std::string commitment = b.nextOf<GameStartedMsg>().seedCommitment;

  // No token, nor anything of the deal, is stored in the clear.
  std::vector<std::string> secrets = {commitment};
  for (WsClient* client : {&a, &b, &c}) secrets.push_back(all<SessionTokenMsg>(client->received).at(0).token);
  const auto stored = redis->keys("*");
  EXPECT_FALSE(stored.empty());
  for (const std::string& key : stored) {
    const std::string type = redis->ask({"TYPE", key});
    const std::string value = redis->ask({type == "set" ? "SMEMBERS" : "GET", key});
    EXPECT_GT(std::stoll(redis->ask({"PTTL", key})), 0) << key << " would outlive its node";
    for (const std::string& s : secrets) {
      EXPECT_EQ((key + value).find(s), std::string::npos) << key << " holds a secret";
    }
  }

  playTogether({&a, &b, &c});
  for (int seat = 0; WsClient* client : {&a, &b, &c}) {
    EXPECT_EQ(hiddenCardBreach(client->received, seat), "") << "seat " << seat;
    EXPECT_FALSE(all<DecisionRequestMsg>(client->received).empty());
    ++seat;
  }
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
  again.send(Rejoin{code, "not-the-token"});
  EXPECT_EQ(again.nextError().code, ErrorCode::invalidToken);
  again.send(Rejoin{code, token});
  again.nextOf<ResyncStartMsg>();
  again.nextOf<ResyncEndMsg>();
  playTogether({&a, &again});
  EXPECT_EQ(events<MatchFinishedEvent>(again.received).size(), 1u);
}

TEST_F(NodeGroup, QuickMatchSeatsPlayersOfThreeNodesAtOneTable) {
  std::vector<WsClient*> players;
  std::vector<std::unique_ptr<WsClient>> owned;
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    ServerProcess& node = startNode();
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
    for (const auto& queue : redis->keys("tolvan:quick:*")) {
      if (redis->ask({"SMEMBERS", queue}).find(codes[0]) != std::string::npos) return false;
    }
    return true;
  }));
}

TEST_F(NodeGroup, KilledNodeGivesItsPlayersAClearErrorAndOtherNodesPlayOn) {
  ServerProcess& one = startNode();
  ServerProcess& two = startNode();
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

  kill(two.pid(), SIGKILL);
  EXPECT_TRUE(relayed->closedByServer());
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
  ServerProcess& node = startNode();
  WsClient a(node.port()), b(node.port());
  openAndDeal(a, "Ann");
  redis->stop();
  b.send(CreateRoom{"Bob", 0, GameRules{}});
  EXPECT_EQ(b.nextError().code, ErrorCode::serverFull);
  b.send(JoinRoom{"ABCDEF", "Bob"});
  EXPECT_EQ(b.nextError().code, ErrorCode::roomNotFound);
  a.playToEnd();
}

TEST_F(NodeGroup, LinksBetweenNodesNeedTheSecret) {
  startNode();
  const auto ports = linkPorts();
  ASSERT_EQ(ports.size(), 1u);
  for (const std::string& shown : {std::string(), std::string("wrong"), secret + "x"}) {
    namespace websocket = boost::beast::websocket;
    boost::asio::io_context io;
    websocket::stream<boost::asio::ip::tcp::socket> ws(io);
    ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), ports[0]});
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
      if (!shown.empty()) request.set("X-Tolvan-Node", shown);
    }));
    boost::system::error_code error;
    ws.handshake("127.0.0.1", "/", error);
    EXPECT_TRUE(error) << "a link showing '" << shown << "' was let in";
  }
  EXPECT_EQ(nodes[0]->log().find(secret), std::string::npos);
}

// Runs the server to its end; its exit status and what it wrote on stderr.
std::pair<int, std::string> runServer(std::vector<std::string> args) {
  int err[2];
  if (pipe(err) != 0) throw std::runtime_error("pipe failed");
  args.insert(args.begin(), TOLVAN_SERVER_BINARY);
  const int pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char ch;
  while (read(err[0], &ch, 1) == 1) text += ch;
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST_F(NodeGroup, BadNodeSettingsStopTheServerWithAClearMessage) {
  const fs::path shortSecret = secretPath.string() + ".short";
  std::ofstream(shortSecret) << "too-short\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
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

TEST_F(NodeGroup, SigtermLetsTheRunningMatchFinishAndOpensNoTable) {
  ServerProcess& node = startNode({"--drain-ms", "30000"});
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
  EXPECT_TRUE(redis->keys("tolvan:*").empty()) << "a node stopped politely leaves nothing behind";
}

}  // namespace
}  // namespace tolvan::server
