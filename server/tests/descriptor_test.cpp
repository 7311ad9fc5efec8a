// The real server under a small limit of open descriptors: it takes the
// whole limit it may, keeps its connection limit within it, and when it runs
// out all the same it tells newcomers at once instead of leaving them waiting
// and spinning on the failure.
#include <sys/resource.h>
#include <sys/types.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::ServerProcess;
using testing::WsClient;

enum class Outcome { accepted, closed, noAnswer };

// An upgrade from a fresh connection, given a few seconds.
Outcome tryHandshake(unsigned short port) {
  namespace net = boost::asio;
  net::io_context io;
  boost::beast::websocket::stream<net::ip::tcp::socket> ws(io);
  std::optional<boost::system::error_code> result;
  ws.next_layer().async_connect({net::ip::make_address("127.0.0.1"), port}, [&](boost::system::error_code ec) {
    if (ec) {
      result = ec;
      return;
    }
    ws.async_handshake("127.0.0.1", "/", [&](boost::system::error_code handshakeError) { result = handshakeError; });
  });
  io.run_for(std::chrono::seconds(5));
  if (!result) return Outcome::noAnswer;
  return *result ? Outcome::closed : Outcome::accepted;
}

long softLimitOf(int pid) {
  rlimit limit{};
  if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return -1;
  return static_cast<long>(limit.rlim_cur);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Descriptors, TheServerTakesItsWholeLimitAndKeepsItsConnectionsWithinIt) {
  // Started as a login shell would start it: a soft limit below the hard one.
  ServerProcess server({"--max-per-address", "1000"}, std::pair{48L, 100L});
  EXPECT_EQ(softLimitOf(server.pid()), 100);
  const std::string line = "at most 36 connections instead of 10000: the process may open only 100 descriptors";
  EXPECT_NE(server.log().find(line), std::string::npos) << server.log();

  std::vector<std::unique_ptr<WsClient>> idle;
  for (int i = 0; i < 36; ++i) idle.push_back(std::make_unique<WsClient>(server.port()));
  // One past the limit is closed at once rather than left to time out.
  EXPECT_EQ(tryHandshake(server.port()), Outcome::closed);
  EXPECT_EQ(tryHandshake(server.port()), Outcome::closed);
  // A slot that comes free is somebody else's to take.
  idle.pop_back();
  std::unique_ptr<WsClient> late;
  for (int tries = 0; !late && tries < 50; ++tries) {
    try {
      late = std::make_unique<WsClient>(server.port(), 5);
      late->send(CreateRoom{"Late", 0, GameRules{}});
      late->nextOf<RoomStateMsg>();
    } catch (const std::exception&) {
      late.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_TRUE(late) << "a freed slot was never given to a newcomer";
  const std::string log = server.log();
  EXPECT_NE(log.find("too many connections"), std::string::npos);
  EXPECT_EQ(log.find("accept failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("out of descriptors"), std::string::npos) << log;
}

TEST(Descriptors, OutOfDescriptorsNewcomersAreToldAtOnceAndTheLogSaysItOnce) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  // The sanitizer's runtime opens descriptors of its own, so a server squeezed
  // to its last one fails elsewhere than in accept.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
#endif
  ServerProcess server;
  WsClient playing(server.port());
  playing.send(CreateRoom{"Ann", 0, GameRules{}});
  playing.nextOf<RoomStateMsg>();
  // Something else took the rest of the process's descriptors.
  rlimit before{};
  ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, nullptr, &before), 0);
  // A new descriptor takes the lowest free number, which must lie below the limit.
  std::set<long> taken;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(server.pid()) + "/fd")) {
    taken.insert(std::stol(entry.path().filename().string()));
  }
  long lowestFree = 0;
  while (taken.count(lowestFree)) ++lowestFree;
  const rlimit tight{static_cast<rlim_t>(lowestFree), before.rlim_max};
  ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &tight, nullptr), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tryHandshake(server.port()), Outcome::closed) << "newcomer " << i;
  // The table that was open plays on meanwhile.
  playing.send(StartGame{});
  playing.nextOf<GameStartedMsg>();

  ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &before, nullptr), 0);
  Outcome after = Outcome::closed;
  for (int tries = 0; after != Outcome::accepted && tries < 50; ++tries) {
    after = tryHandshake(server.port());
    if (after != Outcome::accepted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(after, Outcome::accepted);
  const std::string log = server.log();
  EXPECT_EQ(count(log, "out of descriptors"), 1u) << log;
  EXPECT_EQ(count(log, "descriptors are free again"), 1u) << log;
  EXPECT_EQ(log.find("accept failed"), std::string::npos) << log;
}

}  // namespace
}  // namespace tolvan::server
