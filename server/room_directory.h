// Where every table lives when several servers share one public address: the
// directory maps a table code to the node holding it, a session token's hash
// to its node and seat, and keeps the quick-match queues. One process alone
// uses the in-memory directory, whose node is always this one. Answers come
// as completions because a shared directory asks over the network.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "async/completion.h"
#include "async/executor.h"
#include "protocol/messages.h"
#include "secrets.h"

namespace tolvan::server {

// Where a table is: nowhere, on this node, on another node at address, or on
// a node that has stopped (its entry outlived it).
struct TablePlace {
  enum class Kind { none, here, there, lost };
  Kind kind = Kind::none;
  std::string address;  // the holding node's internal address, for there
  friend bool operator==(const TablePlace&, const TablePlace&) = default;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Other nodes share the directory: tables elsewhere are reached by relay.
  virtual bool shared() const = 0;
  // Claims code for this node; false when any node holds it already or the
  // directory cannot be reached (no new table then).
  virtual Completion<bool> reserveCode(const std::string& code) = 0;
  // The table is gone: its code and the seats registered for it are freed.
  virtual void releaseCode(const std::string& code) = 0;
  virtual Completion<TablePlace> findTable(const std::string& code) = 0;
  virtual void putSeat(const TokenHash& hash, const std::string& code, int seat) = 0;
  virtual Completion<TablePlace> findSeat(const TokenHash& hash) = 0;
  // A quick table of this node with a free seat, offered to the other nodes
  // until withdrawn.
  virtual void offerQuick(const std::string& queue, const std::string& code) = 0;
  virtual void withdrawQuick(const std::string& queue, const std::string& code) = 0;
  // A quick table with a free seat on another node.
  virtual Completion<TablePlace> findQuick(const std::string& queue) = 0;
};

// The directory of a server alone: the codes of its own tables.
class InMemoryDirectory : public RoomDirectory {
 public:
  explicit InMemoryDirectory(Executor& executor) : _executor(executor) {}
  bool shared() const override { return false; }
  Completion<bool> reserveCode(const std::string& code) override;
  void releaseCode(const std::string& code) override { _codes.erase(code); }
  Completion<TablePlace> findTable(const std::string& code) override;
  void putSeat(const TokenHash&, const std::string&, int) override {}
  Completion<TablePlace> findSeat(const TokenHash&) override { return _ready(TablePlace{}); }
  void offerQuick(const std::string&, const std::string&) override {}
  void withdrawQuick(const std::string&, const std::string&) override {}
  Completion<TablePlace> findQuick(const std::string&) override { return _ready(TablePlace{}); }

 private:
  Completion<TablePlace> _ready(TablePlace place);
  Executor& _executor;
  std::set<std::string> _codes;
};

// The quick-match queue of a strength and rules: tables of one queue deal the
// same game.
std::string quickQueue(int aiSkill, const GameRules& rules);
// A code as this server makes them: only such a code is worth a look-up.
bool wellFormedCode(const std::string& code);

}  // namespace tolvan::server
