// The deployment the README describes, run for real: Debian's haproxy ends
// TLS with a certificate made here and passes players on with PROXY v2 to
// two tolvan-server nodes that share a redis-server, sending players only to
// a node whose /readyz says 200. Skipped when haproxy or redis-server is not
// installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace ssl = net::ssl;
namespace websocket = boost::beast::websocket;
using testing::botAnswer;
using testing::eventually;
using testing::freePort;
using testing::httpGet;
using testing::ServerProcess;

std::string onPath(const std::string& program) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/" + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// A program of its own, quiet, stopped with SIGTERM with the object.
class Child {
 public:
  Child(std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& environment = {},
        const std::string& logPath = "/dev/null") {
    _pid = fork();
    if (_pid == 0) {
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  bool running() { return waitpid(_pid, nullptr, WNOHANG) == 0; }

 private:
  int _pid = -1;
};

// A player over wss:// from a loopback address of its own, checking the
// certificate the test made for "localhost".
class TlsPlayer {
 public:
  TlsPlayer(unsigned short port, const std::string& from, const std::string& caFile)
      : _tls(ssl::context::tls_client), _ws(_io, (_tls.load_verify_file(caFile), _tls)) {
    auto& socket = boost::beast::get_lowest_layer(_ws);
    socket.open(net::ip::tcp::v4());
    socket.bind({net::ip::make_address(from), 0});
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    _fd = socket.native_handle();
    timeval limit{20, 0};
    setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    _ws.next_layer().set_verify_mode(ssl::verify_peer);
    _ws.next_layer().set_verify_callback(ssl::host_name_verification("localhost"));
    SSL_set_tlsext_host_name(_ws.next_layer().native_handle(), "localhost");
    _ws.next_layer().handshake(ssl::stream_base::client);
    _ws.handshake("localhost", "/");
    _ws.text(true);
  }
  void send(const ClientMessage& message) {
    const std::string text = encode(message);
    _ws.write(net::buffer(text));
  }
  ServerMessage next() {
    boost::beast::flat_buffer buffer;
    _ws.read(buffer);
    return decodeServerMessage(boost::beast::buffers_to_string(buffer.data()));
  }
  template <class T>
  T nextOf() {
    for (;;) {
      ServerMessage m = next();
      if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) _unanswered = r->request;
      if (T* t = std::get_if<T>(&m)) return *t;
    }
  }
  void playToEnd() {
    if (_unanswered) send(botAnswer(*_unanswered));
    for (;;) {
      const ServerMessage m = next();
      if (const auto* r = std::get_if<DecisionRequestMsg>(&m)) send(botAnswer(r->request));
      if (const auto* e = std::get_if<GameEventMsg>(&m); e && std::holds_alternative<MatchFinishedEvent>(e->event)) {
        finished = true;
        return;
      }
    }
  }
  // Ends the connection under a read that waits on another thread.
  void drop() { shutdown(_fd, SHUT_RDWR); }
  bool finished = false;

 private:
  int _fd = -1;
  net::io_context _io;
  ssl::context _tls;
  websocket::stream<ssl::stream<net::ip::tcp::socket>> _ws;
  std::optional<AnyRequest> _unanswered;
};

bool listening(unsigned short port) {
  net::io_context io;
  net::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({net::ip::make_address("127.0.0.1"), port}, ec);
  return !ec;
}

// A self-signed certificate for "localhost", valid for a day, and its key,
// made with the OpenSSL library the client links.
bool makeCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool made = key && cert;
  if (made) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost");
    made = names && X509_add_ext(cert, names, -1) == 1 && X509_sign(cert, key, EVP_sha256()) > 0;
    X509_EXTENSION_free(names);
  }
  if (made) {
    FILE* certFile = std::fopen(certPath.c_str(), "w");
    FILE* keyFile = std::fopen(keyPath.c_str(), "w");
    made = certFile && keyFile && PEM_write_X509(certFile, cert) == 1 &&
           PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (certFile) std::fclose(certFile);
    if (keyFile) std::fclose(keyFile);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return made;
}

TEST(Deployment, HaproxyWithTlsAndProxyV2SpreadsPlayersOverTwoNodesAndDrainsOne) {
  const std::string haproxy = onPath("haproxy"), redis = onPath("redis-server");
  if (haproxy.empty() || redis.empty()) {
    GTEST_SKIP() << "needs haproxy and redis-server (Debian packages haproxy, redis-server)";
  }
  const fs::path folder = fs::temp_directory_path() / ("tolvan_deployment_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
  ASSERT_TRUE(makeCertificate(cert, key));
  const std::string pem = (folder / "tls.pem").string();
  {
    std::ofstream both(pem);
    both << std::ifstream(cert).rdbuf() << std::ifstream(key).rdbuf();
  }
  const std::string secret = (folder / "node-secret").string();
  std::ofstream(secret) << std::string(40, 'k') << "\n";

  const unsigned short redisPort = freePort();
  Child redisServer({redis, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                     "no", "--dir", folder.string()});
  ASSERT_TRUE(eventually([&] { return listening(redisPort); }, 10)) << "redis-server did not start";
  // haproxy connects from 127.0.0.1; the players come from other loopback addresses.
  const std::vector<std::string> nodeArgs = {
      "--directory", "redis://127.0.0.1:" + std::to_string(redisPort), "--node-secret-file", secret,
      "--admin-listen", "127.0.0.1:0", "--trusted-proxy", "127.0.0.1/32", "--max-per-address", "1",
      "--unready-ms", "2500", "--drain-ms", "60000", "--log-format", "json"};
  ServerProcess one(nodeArgs), two(nodeArgs);
  const unsigned short publicPort = freePort();
  const fs::path config = fs::path(TOLVAN_SOURCE_DIR) / "packaging/haproxy/tolvan-haproxy.cfg";
  const std::string haproxyLog = (folder / "haproxy.log").string();
  Child balancer({haproxy, "-db", "-f", config.string()},
                 {{"TOLVAN_PUBLIC", "127.0.0.1:" + std::to_string(publicPort)},
                  {"TOLVAN_TLS_PEM", pem},
                  {"TOLVAN_NODE1", "127.0.0.1:" + std::to_string(one.port())},
                  {"TOLVAN_NODE1_ADMIN", std::to_string(one.adminPort())},
                  {"TOLVAN_NODE2", "127.0.0.1:" + std::to_string(two.port())},
                  {"TOLVAN_NODE2_ADMIN", std::to_string(two.adminPort())}},
                 haproxyLog);
  ASSERT_TRUE(eventually([&] { return listening(publicPort); }, 10)) << "haproxy did not start";

  // The limit counts each player's own address, on each node, not haproxy's:
  // one connection from an address per node, so a third from it is refused.
  {
    TlsPlayer a(publicPort, "127.0.0.5", cert), b(publicPort, "127.0.0.5", cert);
    EXPECT_THROW(TlsPlayer(publicPort, "127.0.0.5", cert).nextOf<RoomStateMsg>(), std::exception);
    TlsPlayer other(publicPort, "127.0.0.6", cert);
    other.send(CreateRoom{"Oli", 0, GameRules{}});
    other.nextOf<RoomStateMsg>();
    EXPECT_TRUE(one.logs("refused a connection from 127.0.0.5", 1) || two.logs("refused a connection from 127.0.0.5", 1));
  }

  // A host on one node, a guest through the other. leastconn spreads them,
  // but haproxy may still count a connection just closed: a guest that lands
  // on the host's node leaves the table and stays connected as a spacer, and
  // the next one goes elsewhere.
  const auto open = [](const ServerProcess& node) {
    return testing::metricSample(httpGet(node.adminPort(), "/metrics").second, "tolvan_connections_open");
  };
  const auto relayed = [](const ServerProcess& node) {
    return testing::metricSample(httpGet(node.adminPort(), "/metrics").second, "tolvan_relay_links_open");
  };
  ASSERT_TRUE(eventually([&] { return open(one) == 0 && open(two) == 0; }));
  TlsPlayer host(publicPort, "127.0.0.7", cert);
  host.send(CreateRoom{"Hal", 0, GameRules{}});
  const std::string code = host.nextOf<RoomStateMsg>().code;
  ServerProcess& holder = one.logs("table " + code + " opened", 2) ? one : two;
  ServerProcess& other = &holder == &one ? two : one;
  std::vector<std::unique_ptr<TlsPlayer>> spacers;
  std::unique_ptr<TlsPlayer> guestOnOther;
  for (int i = 0; i < 5 && !guestOnOther; ++i) {
    auto candidate = std::make_unique<TlsPlayer>(publicPort, "127.0.0." + std::to_string(20 + i), cert);
    candidate->send(JoinRoom{code, "Gus"});
    EXPECT_EQ(candidate->nextOf<SessionTokenMsg>().seat, 1);
    if (eventually([&] { return relayed(other) == 1; }, 1)) {
      guestOnOther = std::move(candidate);
    } else {
      candidate->send(LeaveRoom{});
      spacers.push_back(std::move(candidate));
    }
  }
  ASSERT_TRUE(guestOnOther) << "haproxy sent every guest to the host's node";
  TlsPlayer& guest = *guestOnOther;
  host.nextOf<RoomStateMsg>();
  host.send(StartGame{});
  // The deal may ask the guest first: it answers all along, while the host
  // holds its first request, and with it the match, until the drain has begun.
  std::thread guestPlays([&guest] {
    try {
      guest.playToEnd();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the guest lost its connection: " << e.what();
    }
  });
  struct Joined {
    TlsPlayer& guest;
    std::thread& plays;
    ~Joined() {
      if (!plays.joinable()) return;
      guest.drop();  // a failure on the way must not leave the guest waiting
      plays.join();
    }
  } joined{guest, guestPlays};
  host.nextOf<DecisionRequestMsg>();
  const std::string holding = httpGet(holder.adminPort(), "/metrics").second;
  const std::string relaying = httpGet(other.adminPort(), "/metrics").second;
  EXPECT_EQ(testing::metricSample(holding, "tolvan_tables{state=\"playing\"}"), 1);
  EXPECT_EQ(testing::metricSample(relaying, "tolvan_relay_links_open"), 1);
  EXPECT_GT(testing::metricSample(relaying, "tolvan_frames_received_total"), 0);

  // SIGTERM: the holder turns unready, haproxy stops sending it players, and
  // the next one is seated on the other node while the match plays on.
  holder.terminate();
  ASSERT_TRUE(holder.logs("unready"));
  EXPECT_EQ(httpGet(holder.adminPort(), "/readyz").first, 503);
  EXPECT_EQ(testing::metricSample(httpGet(holder.adminPort(), "/metrics").second, "tolvan_draining"), 1);
  ASSERT_TRUE(holder.logs("draining: no new tables"));
  TlsPlayer next(publicPort, "127.0.0.9", cert);
  next.send(CreateRoom{"Nia", 0, GameRules{}});
  const std::string nextCode = next.nextOf<RoomStateMsg>().code;
  EXPECT_TRUE(other.logs("table " + nextCode + " opened", 2));
  host.playToEnd();
  guestPlays.join();
  EXPECT_TRUE(host.finished && guest.finished);
  EXPECT_TRUE(eventually([&] { return holder.exited(); }, 10));
  EXPECT_TRUE(holder.logs("every match has finished", 1));
  if (HasFailure()) {
    std::cout << "haproxy said:\n" << std::ifstream(haproxyLog).rdbuf() << "node one said:\n" << one.log()
              << "node two said:\n" << two.log();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tolvan::server
