/*
 * Turns the command line into a ServerSettings, throwing when an option is unknown, lacks its
 * value or does not parse. The loop first collects plain values and the names of the secret files.
 * Only after it do the defaults that depend on other options get filled in, the admin address and
 * proxy networks get checked and the files get read, so the order of options does not matter for
 * these steps. Secrets reach the settings from files alone, and the error texts for them name the
 * kind of file but not its contents.
 */
#include "server_options.h"

#include "client_address.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tolvan::server {

namespace {

// The whole text must be a number: "12x" stops after 2 of 3 characters and is refused, as is a
// negative value. Text without digits makes stoll throw std::invalid_argument, while a value too
// large for long long throws std::out_of_range, so callers may meet either.
std::int64_t number(const std::string& text) {
  std::size_t used = 0;
  const long long v = std::stoll(text, &used);
  if (used != text.size() || v < 0) throw std::invalid_argument(text);
  return v;
}

// A secret kept in a file, never on the command line: one line of printable
// text of minChars to 1024 characters.
std::string readSecretFile(const std::string& path, std::size_t minChars, const std::string& what) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The range leaves out the space, control characters and bytes beyond ASCII, so a line break
  // inside the text fails here too, once those at its end are gone.
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
  // A file that does not open has its fail bit set without the end-of-file bit, and so gets its
  // own message instead of the one about length.
  if (!in.good() && !in.eof()) throw std::invalid_argument("the " + what + " file cannot be read");
  if (text.size() < minChars || text.size() > 1024 || !printable) {
    throw std::invalid_argument("the " + what + " file must hold " + std::to_string(minChars) +
                                " to 1024 printable characters");
  }
  return text;
}

}  // namespace

const char* const kServerUsage =
    "usage: tolvan-server [--listen HOST:PORT] [--grace-ms N] [--idle-ms N] [--stuck-ms N] [--turn-ms N] [--max-tables N] "
    "[--max-tables-per-connection N] [--max-tables-per-address N] [--open-rate N] [--open-burst N] "
    "[--max-connections N] [--max-per-address N] [--rate N] [--burst N] [--models DIR] [--neural-workers N] "
    "[--neural-queue N] [--neural-timeout-ms N] [--directory redis://[USER@]HOST:PORT] [--directory-password-file FILE] "
    "[--node-listen HOST:PORT] "
    "[--node-address HOST:PORT] [--node-secret-file FILE] [--node-ttl-ms N] [--drain-ms N] "
    "[--admin-listen HOST:PORT] [--unready-ms N] [--trusted-proxy CIDR] "
    "[--log-format text|json] [--quiet]";

boost::asio::ip::tcp::endpoint endpointOf(const std::string& text) {
  // The last colon splits the text, so "::1:9000" is address ::1 with port 9000. The address must
  // be numeric, since make_address resolves no host names.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument(text);
  const std::int64_t port = number(text.substr(colon + 1));
  // Checked before the cast, which would otherwise turn 65536 into port 0.
  if (port > 65535) throw std::invalid_argument(text);
  return {boost::asio::ip::make_address(text.substr(0, colon)), static_cast<unsigned short>(port)};
}

ServerSettings parseServerOptions(int argc, char** argv) {
  ServerSettings s;
  std::string secretFile;
  std::string passwordFile;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // The one option without a value, so it is handled before the next argument is taken as one.
    if (name == "--quiet") {
      s.quiet = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument(name);
    // The next argument is taken whatever it looks like: "--listen --quiet" makes "--quiet" the
    // address to listen on.
    const std::string value = argv[++i];
    // A later option wins, so scripts can append to a default command line.
    if (name == "--listen") s.listen = value;
    else if (name == "--grace-ms") s.graceMs = number(value);
    else if (name == "--idle-ms") s.idleMs = number(value);
    else if (name == "--stuck-ms") s.stuckMs = number(value);
    else if (name == "--turn-ms") s.turnMs = number(value);
    else if (name == "--max-tables") s.maxTables = static_cast<std::size_t>(number(value));
    else if (name == "--max-tables-per-connection") s.maxTablesPerConnection = static_cast<std::size_t>(number(value));
    else if (name == "--max-tables-per-address") s.maxTablesPerAddress = static_cast<std::size_t>(number(value));
    else if (name == "--open-rate") s.tablesPerMinute = static_cast<double>(number(value));
    else if (name == "--open-burst") s.tableBurst = static_cast<double>(number(value));
    else if (name == "--max-connections") s.maxConnections = static_cast<std::size_t>(number(value));
    else if (name == "--max-per-address") s.maxConnectionsPerAddress = static_cast<std::size_t>(number(value));
    else if (name == "--rate") s.messagesPerSecond = static_cast<double>(number(value));
    else if (name == "--burst") s.messageBurst = static_cast<double>(number(value));
    else if (name == "--models") s.modelFolder = value;
    else if (name == "--neural-workers") s.neuralWorkers = static_cast<int>(number(value));
    else if (name == "--neural-queue") s.neuralQueue = static_cast<std::size_t>(number(value));
    else if (name == "--neural-timeout-ms") s.neuralTimeoutMs = number(value);
    else if (name == "--directory") s.directory = value;
    else if (name == "--directory-password-file") passwordFile = value;
    else if (name == "--node-listen") s.nodeListen = value;
    else if (name == "--node-address") s.nodeAddress = value;
    else if (name == "--node-secret-file") secretFile = value;
    else if (name == "--node-ttl-ms") s.nodeTtlMs = number(value);
    else if (name == "--drain-ms") s.drainMs = number(value);
    else if (name == "--admin-listen") s.adminListen = value;
    else if (name == "--unready-ms") s.unreadyMs = number(value);
    else if (name == "--log-format" && (value == "text" || value == "json")) s.jsonLog = value == "json";
    else if (name == "--trusted-proxy") s.trustedProxies.push_back(value);
    else throw std::invalid_argument(name);
  }
  // number() yields nothing below zero, so a negative value here can only be the setting's
  // default, meaning the option was not given. An explicit 0 is kept, even with a directory.
  if (s.drainMs < 0) s.drainMs = s.directory.empty() ? 0 : 300'000;
  if (s.unreadyMs < 0) s.unreadyMs = s.adminListen.empty() ? 0 : 5'000;
  // The endpoint is thrown away; the call is made for its exception, so a malformed address is
  // refused while the options are parsed.
  if (!s.adminListen.empty()) endpointOf(s.adminListen);
  // Unlike the other options, each --trusted-proxy adds to a list, so every entry is parsed.
  for (const std::string& network : s.trustedProxies) parseCidr(network);
  // Without a directory the two file options are accepted but their files are not opened. With
  // one, the node secret is required and at least 32 characters long, while the password is
  // optional and may be a single character.
  if (!s.directory.empty()) {
    if (secretFile.empty()) throw std::invalid_argument("--directory needs --node-secret-file");
    s.nodeSecret = readSecretFile(secretFile, 32, "node secret");
    if (!passwordFile.empty()) s.directoryPassword = readSecretFile(passwordFile, 1, "directory password");
  }
  return s;
}

}  // namespace tolvan::server
