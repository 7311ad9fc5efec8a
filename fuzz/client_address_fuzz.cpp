// The first bytes of a connection from a trusted proxy, and the value of an
// X-Forwarded-For header: the readers never read past what they were given,
// and an address they return is one.
#include <boost/asio/ip/address.hpp>

#include "client_address.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvan::server;
  const std::string_view bytes = tolvan::fuzz::text(data, size);
  const ProxyHeader header = parseProxyHeader(bytes);
  tolvan::fuzz::check(header.length <= size, "a PROXY header lies within the bytes read");
  const bool skips = header.kind == ProxyHeader::Kind::proxied || header.kind == ProxyHeader::Kind::local;
  tolvan::fuzz::check(skips == (header.length > 0), "only a whole header is skipped");
  boost::system::error_code ec;
  if (header.kind == ProxyHeader::Kind::proxied) {
    boost::asio::ip::make_address(header.source, ec);
    tolvan::fuzz::check(!ec, "a proxied client's address is an address");
  }
  if (const auto client = lastForwardedFor(bytes)) {
    boost::asio::ip::make_address(*client, ec);
    tolvan::fuzz::check(!ec, "an X-Forwarded-For client is an address");
  }
  return 0;
}
