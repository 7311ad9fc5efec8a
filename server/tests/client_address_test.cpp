// The client's address behind a trusted proxy: the PROXY header's two
// versions and X-Forwarded-For read byte by byte, and a real server that
// counts a proxied client by its own address and an untrusted one that
// claims another by the address it really comes from.
#include <gtest/gtest.h>

#include <string>

#include "client_address.h"
#include "server_test_support.h"

namespace tolvan::server {
namespace {

using testing::ClientRoute;
using testing::ServerProcess;
using testing::WsClient;
using Kind = ProxyHeader::Kind;

// Appending one char at a time keeps zero bytes, which a string built from a char pointer would
// stop at. Values above 127, such as 203 or 0xFF, keep their bit pattern through the cast.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

const std::string kV2Signature = bytes({0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A});

// A version 2 header for TCP over IPv4 from 203.0.113.<last>, port 5000 to 443.
std::string proxyV2(int last) {
  // The length field 0x000C counts the 12 bytes after it: two addresses of 4 and two ports of 2.
  // With the 12-byte signature and 4 fixed bytes the header is 28 long, and its source address
  // starts at offset 16.
  return kV2Signature + bytes({0x21, 0x11, 0x00, 0x0C, 203, 0, 113, last, 127, 0, 0, 1, 0x13, 0x88, 0x01, 0xBB});
}

TEST(ProxyHeaderReader, ReadsBothVersionsAndRefusesWhatIsNotOne) {
  struct Case {
    std::string bytes;
    Kind kind;
    std::size_t length;
    std::string source;
  };
  const std::string v1 = "PROXY TCP4 198.51.100.7 127.0.0.1 40000 8765\r\n";
  const std::string v6 = "PROXY TCP6 2001:db8::7 ::1 40000 8765\r\n";
  // Here the length is 0x24, 36 bytes: two addresses of 16 and two ports of 2, so 12 + 4 + 36 = 52
  // in all. The source is 4 bytes of prefix, 11 zeros and a 7, and the destination is all zeros.
  const std::string v2six = kV2Signature + bytes({0x21, 0x21, 0x00, 0x24, 0x20, 0x01, 0x0D, 0xB8}) +
                            std::string(11, '\0') + bytes({7}) + std::string(16, '\0') + bytes({0, 1, 0, 2});
  // A length covers the header alone, not the request bytes behind it, and a local header has one
  // too though it names no source. Input that could still grow into a header is incomplete. It is
  // malformed once more bytes cannot help: 206 bytes without a line end exceed version 1's limit
  // of 107, and a declared length of 4 cannot hold IPv4's 12.
  const std::vector<Case> cases = {
      {v1 + "GET / HTTP/1.1\r\n", Kind::proxied, v1.size(), "198.51.100.7"},
      {v6, Kind::proxied, v6.size(), "2001:db8::7"},
      {"PROXY UNKNOWN\r\n", Kind::local, 15, ""},
      {"PROXY TCP4 198.51.100.7 127.0.0.1 40000", Kind::incomplete, 0, ""},
      {"PRO", Kind::incomplete, 0, ""},
      {"PROXY TCP4 999.51.100.7 127.0.0.1 40000 8765\r\n", Kind::malformed, 0, ""},
      {"PROXY TCP4 2001:db8::7 127.0.0.1 40000 8765\r\n", Kind::malformed, 0, ""},
      {"PROXY TCP4 198.51.100.7 127.0.0.1 40000 70000\r\n", Kind::malformed, 0, ""},
      {"PROXY TCP4 198.51.100.7 127.0.0.1 40000\r\n", Kind::malformed, 0, ""},
      {"PROXY " + std::string(200, 'x'), Kind::malformed, 0, ""},
      {proxyV2(9) + "GET", Kind::proxied, 28, "203.0.113.9"},
      {v2six, Kind::proxied, 52, "2001:db8::7"},
      {kV2Signature + bytes({0x20, 0x00, 0x00, 0x00}), Kind::local, 16, ""},
      {proxyV2(9).substr(0, 20), Kind::incomplete, 0, ""},
      {kV2Signature.substr(0, 5), Kind::incomplete, 0, ""},
      {kV2Signature + bytes({0x31, 0x11, 0x00, 0x0C}), Kind::malformed, 0, ""},
      {kV2Signature + bytes({0x21, 0x11, 0x00, 0x04, 1, 2, 3, 4}), Kind::malformed, 0, ""},
      {kV2Signature + bytes({0x21, 0x11, 0xFF, 0xFF}), Kind::malformed, 0, ""},
      {"GET / HTTP/1.1\r\n", Kind::none, 0, ""},
  };
  for (const Case& c : cases) {
    const ProxyHeader header = parseProxyHeader(c.bytes);
    EXPECT_EQ(header.kind, c.kind) << c.bytes;
    EXPECT_EQ(header.length, c.length) << c.bytes;
    EXPECT_EQ(header.source, c.source) << c.bytes;
  }
}

TEST(ProxyHeaderReader, ForwardedForGivesTheLastEntryAndNetworksMatchByPrefix) {
  EXPECT_EQ(lastForwardedFor("10.0.0.1, 198.51.100.7"), "198.51.100.7");
  EXPECT_EQ(lastForwardedFor(" 2001:db8::1 "), "2001:db8::1");
  // An unusable last entry gives nothing at all; the reader must not fall back to the valid
  // address before it.
  EXPECT_EQ(lastForwardedFor("198.51.100.7, unknown"), std::nullopt);
  EXPECT_EQ(lastForwardedFor("198.51.100.7:443"), std::nullopt);
  EXPECT_EQ(lastForwardedFor(""), std::nullopt);
  const std::vector<Cidr> nets = {parseCidr("10.1.0.0/16"), parseCidr("2001:db8::/33"), parseCidr("192.0.2.1")};
  const auto within = [&](const char* a) { return withinAny(nets, boost::asio::ip::make_address(a)); };
  EXPECT_TRUE(within("10.1.255.3"));
  EXPECT_FALSE(within("10.2.0.1"));
  // An IPv4 address mapped into IPv6 must still match an IPv4 network.
  EXPECT_TRUE(within("::ffff:10.1.0.9"));
  // The 33rd bit is the top bit of the third group: 0 in 7fff, as in the network, but 1 in 8000,
  // which falls outside.
  EXPECT_TRUE(within("2001:db8:7fff::1"));
  EXPECT_FALSE(within("2001:db8:8000::1"));
  EXPECT_TRUE(within("192.0.2.1"));
  EXPECT_FALSE(within("192.0.2.2"));
  EXPECT_TRUE(withinAny({parseCidr("0.0.0.0/0")}, boost::asio::ip::make_address("8.8.8.8")));
  // Prefixes past 32 and 128 bits, an empty one, a three-part address, trailing text and a host
  // name must each throw.
  for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "10.0.0/8", "::/129", "10.0.0.0/8x", "host/8"}) {
    EXPECT_THROW(parseCidr(bad), std::invalid_argument) << bad;
  }
}

TEST(TrustedProxy, ClientsAreCountedByTheirOwnAddressAndStrangersCannotClaimOne) {
  ServerProcess server({"--trusted-proxy", "127.0.0.2/32", "--max-per-address", "1"});
  const ClientRoute proxy{"127.0.0.2", "", ""};
  // Behind the proxy: one connection per client address, whichever way it is named.
  WsClient first(server.port(), ClientRoute{"127.0.0.2", "PROXY TCP4 198.51.100.7 127.0.0.1 40000 8765\r\n", ""});
  EXPECT_THROW(WsClient(server.port(), ClientRoute{"127.0.0.2", proxyV2(7).replace(16, 4, bytes({198, 51, 100, 7})), ""}),
               std::exception);
  // The log line shows that the limit caused the refusal, and that it was counted under the
  // client's address, not the proxy's.
  EXPECT_TRUE(server.logs("refused a connection from 198.51.100.7: too many connections"));
  WsClient second(server.port(), ClientRoute{"127.0.0.2", proxyV2(8), ""});
  WsClient third(server.port(), ClientRoute{"127.0.0.2", "", "192.0.2.1, 198.51.100.9"});
  WsClient check(server.port(), ClientRoute{"127.0.0.2", "PROXY UNKNOWN\r\n", ""});
  // Creating a room on each shows that all four connections are open at the same time, despite
  // sharing the proxy's address.
  for (WsClient* c : {&first, &second, &third, &check}) {
    c->send(CreateRoom{"Pat", 0, GameRules{}});
    EXPECT_FALSE(c->nextOf<RoomStateMsg>().code.empty());
  }

  // A stranger's claims are ignored: it is its own address, and that is full.
  WsClient stranger(server.port(), ClientRoute{"127.0.0.1", "", "198.51.100.50"});
  // A different claimed address does not help, since the stranger above still holds the one slot
  // of 127.0.0.1.
  EXPECT_THROW(WsClient(server.port(), ClientRoute{"127.0.0.1", "", "198.51.100.51"}), std::exception);
  EXPECT_TRUE(server.logs("refused a connection from 127.0.0.1: too many connections"));
  EXPECT_THROW(WsClient(server.port(), ClientRoute{"127.0.0.3", "PROXY TCP4 198.51.100.52 127.0.0.1 1 2\r\n", ""}),
               std::exception);

  // A proxy that sends nonsense loses that connection, and only that one.
  EXPECT_THROW(WsClient(server.port(), ClientRoute{"127.0.0.2", "PROXY TCP4 1.2.3 4.5.6.7 1 2\r\n", ""}),
               std::exception);
  EXPECT_TRUE(server.logs("closed 127.0.0.2: a malformed PROXY header"));
  // The first entry is valid but the last is not, and the log must give the header as the reason,
  // not the limit.
  EXPECT_THROW(WsClient(server.port(), ClientRoute{"127.0.0.2", "", "198.51.100.7, not-an-address"}), std::exception);
  EXPECT_TRUE(server.logs("closed 127.0.0.2: a malformed X-Forwarded-For header"));
  // This connection was opened before the malformed ones, so an answer now shows that closing them
  // left it alone.
  stranger.send(CreateRoom{"Sam", 0, GameRules{}});
  EXPECT_FALSE(stranger.nextOf<RoomStateMsg>().code.empty());
}

}  // namespace
}  // namespace tolvan::server
