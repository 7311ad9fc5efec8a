// One connected client as the lobby and the tables see it: frames go out
// through send(), which queues and never blocks. The socket layer implements
// it; tests implement it with a recorder.
#pragma once

#include <string>

namespace tolvan::server {

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void send(const std::string& frame) = 0;
  virtual void close() = 0;
  // For log lines: the peer's address, never anything it sent.
  virtual std::string describe() const = 0;
};

}  // namespace tolvan::server
