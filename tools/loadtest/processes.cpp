/*
 * Launches the server and redis-server as child processes and gathers what a load test needs from
 * them: pids, ports, /proc figures, a log line and the size of the metrics page. startServer
 * learns the ports from the child's standard output, while startRedis picks a port first and polls
 * until it answers. The returned pid is what cpuSeconds and memoryKb take, and stopping and
 * reaping a started child is left to the caller.
 */
#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tolvan::loadtest {

namespace net = boost::asio;
using tcp = net::ip::tcp;

double cpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or ')', so parsing starts after the
  // last ')'. Skipping two characters makes the first token field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 at 100 ticks a second
    // give 3.0.
    if (i >= 14) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long memoryKb(int pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // The field must include its colon, because its whole length is cut off; stol then skips the
    // padding and stops before "kB".
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

int startServer(const Options& o, int& port, int& adminPort, const std::string& logPath,
                const std::vector<std::string>& extra) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const int pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFd >= 0) dup2(logFd, STDERR_FILENO);
    close(out[0]);
    // With 100 tables and 50 idle this allows 160 tables and 450 connections. The same totals
    // serve as per-address limits, so one address may use them all.
    const std::string tables = std::to_string(o.tables + o.idle + 10);
    const std::string conns = std::to_string(3 * o.tables + o.idle + 100);
    const std::string turn = std::to_string(o.turnMs);
    std::vector<std::string> args = {o.server, "--listen", "127.0.0.1:0", "--max-tables", tables,
                                     "--max-connections", conns, "--max-per-address", conns,
                                     "--max-tables-per-address", tables, "--open-rate", "1000000",
                                     "--open-burst", tables, "--rate", "100000", "--burst", "100000",
                                     "--turn-ms", turn, "--drain-ms", "0"};
    if (o.metrics) args.insert(args.end(), {"--admin-listen", "127.0.0.1:0"});
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent, which then reads end of file and returns -1.
    _exit(127);
  }
  // While the parent held this write end, the reads below would never see end of file from a dead
  // child.
  close(out[1]);
  std::string line;
  char ch;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
  if (o.metrics) {
    std::string admin;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') admin += ch;
    if (const auto at = admin.rfind(':'); at != std::string::npos) adminPort = std::stoi(admin.substr(at + 1));
  }
  close(out[0]);
  const auto colon = line.rfind(':');
  if (colon == std::string::npos) return -1;
  port = std::stoi(line.substr(colon + 1));
  return pid;
}

int startRedis(int& port, const std::string& folder) {
  {
    net::io_context io;
    // Port 0 lets the kernel choose a free port; the acceptor closes with this block so that
    // redis-server can bind it.
    tcp::acceptor probe(io, {net::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }
  const int pid = fork();
  if (pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string portText = std::to_string(port);
    execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
           "--appendonly", "no", "--dir", folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it takes a connection; bounded.
  for (int i = 0; i < 250; ++i) {
    net::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (!ec) return pid;
    // 250 tries with 20 ms between them allow about five seconds for the start.
    usleep(20'000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string neuralLine(const std::string& logPath) {
  std::ifstream in(logPath);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    // Each match replaces the one before, so the last one wins, without any text ahead of "neural:
    // ". No match, or no log, gives an empty string.
    if (const auto at = line.find("neural: "); at != std::string::npos) found = line.substr(at);
  }
  return found;
}

std::size_t scrapeMetrics(int port) {
  namespace http = boost::beast::http;
  net::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  if (ec) return 0;
  // 11 means HTTP/1.1, which requires the Host header set below.
  http::request<http::empty_body> request{http::verb::get, "/metrics", 11};
  request.set(http::field::host, "127.0.0.1");
  http::write(socket, request, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!ec) http::read(socket, buffer, response, ec);
  return ec ? 0 : response.body().size();
}

}  // namespace tolvan::loadtest
