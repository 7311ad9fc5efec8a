// The server's command line: every option into ServerSettings. A bad option,
// or a secret file that cannot be used, throws std::invalid_argument naming it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string>

#include "server_settings.h"

namespace tolvan::server {

extern const char* const kServerUsage;

ServerSettings parseServerOptions(int argc, char** argv);
// "HOST:PORT" with a numeric address.
boost::asio::ip::tcp::endpoint endpointOf(const std::string& text);

}  // namespace tolvan::server
