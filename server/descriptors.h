// Open descriptors, which every connection costs one of (two when it is
// relayed to another node): the process takes all the system allows it, fits
// its connection limit within them, and keeps one spare for the moment it
// runs out anyway.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvan::server {

// Raises the soft limit of open descriptors to the hard one; the limit now in force.
std::uint64_t raiseDescriptorLimit();

// The most connections that fit in limit descriptors beside what the process
// keeps open for itself. In a group of nodes a connection may also hold a link
// to another node, and other nodes' links arrive up to the same number.
std::size_t connectionsWithin(std::uint64_t limit, bool grouped);

// A descriptor held back so that, with none left, a waiting connection can
// still be taken and closed: its client hears at once instead of waiting.
class SpareDescriptor {
 public:
  SpareDescriptor();
  ~SpareDescriptor();
  SpareDescriptor(const SpareDescriptor&) = delete;
  SpareDescriptor& operator=(const SpareDescriptor&) = delete;

  // Takes one waiting connection from the listening socket and closes it;
  // whether there was one.
  bool shedOne(int listeningSocket);

 private:
  int _fd = -1;
};

}  // namespace tolvan::server
