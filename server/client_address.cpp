/*
 * Works out a client's address from the bytes or header text a proxy supplies, and tests addresses
 * against networks. parseProxyHeader() looks at the opening bytes and passes them to versionTwo()
 * or versionOne() once a whole signature is there; both return a kind, the length to skip and, for
 * a proxied client, the source. No state is kept between calls, so after an incomplete result the
 * caller passes all the bytes from the start again, not just the new ones.
 */
#include "client_address.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace tolvan::server {

namespace ip = boost::asio::ip;

namespace {

constexpr std::string_view kV1 = "PROXY ";
// The length is given because the signature holds a zero byte, where a plain literal would end
// after four bytes.
constexpr std::string_view kV2 = std::string_view("\r\n\r\n\0\r\nQUIT\n", 12);
// The longest version 1 line, its CRLF included.
constexpr std::size_t kV1MaxBytes = 107;
// Addresses and a few TLVs; a load balancer sends far less.
constexpr std::size_t kV2MaxPayload = 2048;

std::optional<ip::address> addressOf(std::string_view text) {
  boost::system::error_code ec;
  const ip::address address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  return address;
}

bool isPort(std::string_view text) {
  int port = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // "0" and "65535" pass; "65536", "080" and "80x" do not.
  return ec == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535 && !text.empty() &&
         (text.size() == 1 || text[0] != '0');
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  // Runs up to and including size(), so a trailing space gives an empty last word, as two spaces
  // give one between them; versionOne() then counts too many words and refuses the line.
  while (at <= line.size()) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    out.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return out;
}

ProxyHeader versionOne(std::string_view bytes) {
  const std::size_t end = bytes.substr(0, kV1MaxBytes).find("\r\n");
  if (end == std::string_view::npos) {
    // The line end may still come while fewer than 107 bytes are in; from 107 on it can no longer
    // fit.
    return {bytes.size() < kV1MaxBytes ? ProxyHeader::Kind::incomplete : ProxyHeader::Kind::malformed, 0, {}};
  }
  const std::vector<std::string_view> w = words(bytes.substr(0, end));
  const std::size_t length = end + 2;
  if (w.size() >= 2 && w[1] == "UNKNOWN") return {ProxyHeader::Kind::local, length, {}};
  if (w.size() != 6 || (w[1] != "TCP4" && w[1] != "TCP6")) return {ProxyHeader::Kind::malformed, 0, {}};
  const auto source = addressOf(w[2]);
  const auto target = addressOf(w[3]);
  const bool four = w[1] == "TCP4";
  if (!source || !target || source->is_v4() != four || target->is_v4() != four || !isPort(w[4]) || !isPort(w[5])) {
    return {ProxyHeader::Kind::malformed, 0, {}};
  }
  return {ProxyHeader::Kind::proxied, length, source->to_string()};
}

ProxyHeader versionTwo(std::string_view bytes) {
  if (bytes.size() < 16) return {ProxyHeader::Kind::incomplete, 0, {}};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned version = byte(12) >> 4, command = byte(12) & 0x0F;
  // High byte first: 0x01 then 0x04 is 260. The size is checked before the payload is waited for,
  // so an oversized one is refused from the first 16 bytes.
  const std::size_t payload = (std::size_t{byte(14)} << 8) | byte(15);
  if (version != 2 || command > 1 || payload > kV2MaxPayload) return {ProxyHeader::Kind::malformed, 0, {}};
  const std::size_t length = 16 + payload;
  if (bytes.size() < length) return {ProxyHeader::Kind::incomplete, 0, {}};
  if (command == 0) return {ProxyHeader::Kind::local, length, {}};
  const unsigned family = byte(13) >> 4, transport = byte(13) & 0x0F;
  // Only a stream's own addresses matter; anything else names no client.
  if (transport != 1 || (family != 1 && family != 2)) return {ProxyHeader::Kind::local, length, {}};
  if (family == 1) {
    // Two 4-byte addresses and two 2-byte ports make 12, the source first; for IPv6 below it is 2
    // × 16 + 2 × 2 = 36. Anything beyond is skipped through length.
    if (payload < 12) return {ProxyHeader::Kind::malformed, 0, {}};
    ip::address_v4::bytes_type raw;
    std::copy_n(bytes.begin() + 16, raw.size(), raw.begin());
    return {ProxyHeader::Kind::proxied, length, ip::address_v4(raw).to_string()};
  }
  if (payload < 36) return {ProxyHeader::Kind::malformed, 0, {}};
  ip::address_v6::bytes_type raw;
  std::copy_n(bytes.begin() + 16, raw.size(), raw.begin());
  return {ProxyHeader::Kind::proxied, length, ip::address_v6(raw).to_string()};
}

bool beginsAs(std::string_view bytes, std::string_view signature) {
  const std::size_t n = std::min(bytes.size(), signature.size());
  return bytes.substr(0, n) == signature.substr(0, n);
}

}  // namespace

Cidr parseCidr(const std::string& text) {
  const auto slash = text.find('/');
  const auto network = addressOf(text.substr(0, slash));
  if (!network) throw std::invalid_argument("not a network: " + text);
  const int bits = network->is_v4() ? 32 : 128;
  int prefix = bits;
  if (slash != std::string::npos) {
    const std::string_view digits = std::string_view(text).substr(slash + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || prefix < 0 || prefix > bits) {
      throw std::invalid_argument("not a network: " + text);
    }
  }
  // Without a slash the prefix is the full 32 or 128, a single address. Host bits stay in network;
  // withinAny() masks them on both sides.
  return {*network, prefix};
}

bool withinAny(const std::vector<Cidr>& networks, const ip::address& address) {
  // An IPv4 client on an IPv6 socket arrives mapped: compare it as IPv4.
  ip::address plain = address;
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    plain = ip::make_address_v4(ip::v4_mapped, address.to_v6());
  }
  for (const Cidr& c : networks) {
    if (c.network.is_v4() != plain.is_v4()) continue;
    if (c.network.is_v4()) {
      // A /20 gives 0xFFFFF000. Prefix 0 is set apart because shifting a 32-bit value by 32 is
      // undefined.
      const std::uint32_t mask = c.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - c.prefix);
      if ((c.network.to_v4().to_uint() & mask) == (plain.to_v4().to_uint() & mask)) return true;
      continue;
    }
    const auto a = c.network.to_v6().to_bytes(), b = plain.to_v6().to_bytes();
    bool same = true;
    // For a /20 this compares 8, 8 and 4 bits, the last with mask 0xF0; a /0 compares nothing and
    // matches every IPv6 address.
    for (int bit = 0; bit < c.prefix && same; bit += 8) {
      const int take = std::min(8, c.prefix - bit);
      const unsigned mask = (0xFFu << (8 - take)) & 0xFFu;
      same = (a[bit / 8] & mask) == (b[bit / 8] & mask);
    }
    if (same) return true;
  }
  return false;
}

ProxyHeader parseProxyHeader(std::string_view bytes) {
  if (bytes.empty()) return {ProxyHeader::Kind::incomplete, 0, {}};
  // Part of a signature is incomplete, ProxyHeader's default kind: "P" waits for more, while
  // "POST" differs at its second byte and is none.
  if (beginsAs(bytes, kV2)) return bytes.size() < kV2.size() ? ProxyHeader{} : versionTwo(bytes);
  if (beginsAs(bytes, kV1)) return bytes.size() < kV1.size() ? ProxyHeader{} : versionOne(bytes);
  return {ProxyHeader::Kind::none, 0, {}};
}

std::optional<std::string> lastForwardedFor(std::string_view value) {
  const auto comma = value.rfind(',');
  std::string_view entry = comma == std::string_view::npos ? value : value.substr(comma + 1);
  while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
  while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
  // A value that ends in a comma leaves an empty entry, which is not an address.
  const auto address = addressOf(entry);
  if (!address) return std::nullopt;
  return address->to_string();
}

}  // namespace tolvan::server
