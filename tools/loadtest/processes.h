// The processes a load test starts and watches: the server (or several
// nodes), a redis-server for a group, and what /proc says about them.
#pragma once

#include <string>
#include <vector>

#include "bot.h"

namespace tolvan::loadtest {

// User plus system CPU seconds of a process.
double cpuSeconds(int pid);
// A field of /proc/<pid>/status in kB ("VmRSS:", "VmHWM:"), -1 when absent.
long memoryKb(int pid, const char* field);
// Starts the server on an ephemeral loopback port with limits fit for bots;
// its log goes to logPath. Returns its pid and sets port, or -1.
// With o.metrics it also opens the operators' port and sets adminPort.
int startServer(const Options& o, int& port, int& adminPort, const std::string& logPath,
                const std::vector<std::string>& extra = {});
// One GET of /metrics from 127.0.0.1:port; the bytes of the answer, 0 when none.
std::size_t scrapeMetrics(int port);
// A redis-server of our own for a group of nodes: a free loopback port, no
// persistence, a temporary folder. Returns its pid, or -1.
int startRedis(int& port, const std::string& folder);
// The server's closing line on its Master seats, if it wrote one.
std::string neuralLine(const std::string& logPath);

}  // namespace tolvan::loadtest
