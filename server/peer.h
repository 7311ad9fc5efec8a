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
  // Whether this connection can be passed on to another node of a shared
  // directory; a connection that came from another node never is again.
  virtual bool canRelay() const { return false; }
  // From now on the connection's frames go to the node at nodeAddress,
  // starting with firstFrame, and that node's frames come back through send().
  virtual void relayTo(const std::string& nodeAddress, const std::string& firstFrame) {
    (void)nodeAddress;
    (void)firstFrame;
  }
};

}  // namespace tolvan::server
