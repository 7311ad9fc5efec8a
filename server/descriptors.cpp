/*
 * Manages the process's descriptor limit and a spare that can be given up to turn a connection
 * away.
 */
#include "descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace tolvan::server {

namespace {

// Standard streams, the event loop's own, the listeners, the spares, Redis,
// model files while they load, with room to spare.
constexpr std::uint64_t kKeptDescriptors = 64;

}  // namespace

std::uint64_t raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

std::size_t connectionsWithin(std::uint64_t limit, bool grouped) {
  const std::uint64_t free = limit > kKeptDescriptors ? limit - kKeptDescriptors : 0;
  // In a group each connection counts as three: its socket, a link out and another node's link in.
  // A limit of 1024 leaves 960, so 320 grouped or 960 alone.
  const std::uint64_t fit = grouped ? free / 3 : free;
  return static_cast<std::size_t>(std::min<std::uint64_t>(fit, SIZE_MAX));
}

SpareDescriptor::SpareDescriptor() : _fd(open("/dev/null", O_RDONLY | O_CLOEXEC)) {}

SpareDescriptor::~SpareDescriptor() {
  if (_fd >= 0) close(_fd);
}

bool SpareDescriptor::shedOne(int listeningSocket) {
  // Closing the spare frees a slot for accept4; the taken socket is closed before the spare is
  // reopened, which frees the slot again. If reopening fails, _fd is -1 and the next call retries.
  if (_fd >= 0) close(_fd);
  const int taken = accept4(listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (taken >= 0) close(taken);
  _fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  return taken >= 0;
}

}  // namespace tolvan::server
