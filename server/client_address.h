// The client's own address when a trusted proxy stands between: the PROXY
// protocol header (version 1, text, and version 2, binary) that a load
// balancer sends before anything else, and the last X-Forwarded-For entry of
// a WebSocket upgrade. Pure functions over the bytes received, so the socket
// layer, the tests and the fuzz target share them.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan::server {

// A network given as "ADDRESS/PREFIX" (or a single address).
struct Cidr {
  boost::asio::ip::address network;
  int prefix = 0;
};
// Throws std::invalid_argument naming the text.
Cidr parseCidr(const std::string& text);
bool withinAny(const std::vector<Cidr>& networks, const boost::asio::ip::address& address);

struct ProxyHeader {
  enum class Kind {
    incomplete,  // the bytes so far may begin a header: read more
    none,        // no header: the bytes are the request itself
    malformed,
    local,     // a header that names no client (a proxy's own check): the peer's address stands
    proxied,   // a header with the client's address
  };
  Kind kind = Kind::incomplete;
  std::size_t length = 0;  // bytes of the header, to skip
  std::string source;      // the client's address, when proxied
};
// What the first bytes of a connection say; never reads past them.
ProxyHeader parseProxyHeader(std::string_view bytes);

// The last address of an X-Forwarded-For value (the one the nearest proxy
// added); nullopt when that entry is not an address.
std::optional<std::string> lastForwardedFor(std::string_view value);

}  // namespace tolvan::server
