// The room directory in Redis, shared by every node behind one address. Keys:
//   tolvan:node:<id>      the node's internal address; its liveness, with a time to live
//   tolvan:table:<code>   the id of the node holding the table
//   tolvan:seat:<hash>    "<node id> <code> <seat>" under the SHA-256 of a session token
//   tolvan:quick:<queue>  a set of quick tables with a free seat
// Every entry of a node lives as long as its liveness key: the node renews
// them together, so a node that dies takes its entries with it. Redis is
// spoken on a thread of its own with blocking calls, never on the network
// thread: a slow or absent Redis delays a look-up, never a table.
#pragma once

#include <hiredis/hiredis.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "room_directory.h"

namespace tolvan::server {

struct RedisAddress {
  std::string host;
  int port = 0;
  std::string user;      // empty: Redis's default user
  std::string password;  // empty: none is sent
};
// "redis://HOST:PORT" or "redis://USER@HOST:PORT"; throws
// std::invalid_argument with a fixed message. A password is never part of it.
RedisAddress parseRedisUrl(const std::string& url);

class RedisDirectory : public RoomDirectory {
 public:
  // Registers the node at once; throws std::runtime_error when Redis cannot
  // be reached.
  RedisDirectory(Executor& executor, RedisAddress redis, std::string nodeAddress, std::int64_t ttlMs);
  // Removes the node's entries: a node that stops politely leaves nothing behind.
  ~RedisDirectory() override;

  bool shared() const override { return true; }
  Completion<bool> reserveCode(const std::string& code) override;
  void releaseCode(const std::string& code) override;
  Completion<TablePlace> findTable(const std::string& code) override;
  void putSeat(const TokenHash& hash, const std::string& code, int seat) override;
  Completion<TablePlace> findSeat(const TokenHash& hash) override;
  void offerQuick(const std::string& queue, const std::string& code) override;
  void withdrawQuick(const std::string& queue, const std::string& code) override;
  Completion<TablePlace> findQuick(const std::string& queue) override;

  const std::string& nodeId() const { return _nodeId; }
  // For metrics and readiness, from any thread: round trips to Redis and
  // those that failed; whether the last one reached it.
  std::uint64_t roundTrips() const { return _roundTrips.load(std::memory_order_relaxed); }
  std::uint64_t failures() const { return _failures.load(std::memory_order_relaxed); }
  bool reachable() const { return _reachable.load(std::memory_order_relaxed); }

 private:
  struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
  };
  using Reply = std::unique_ptr<redisReply, ReplyFree>;

  template <class T>
  Completion<T> _ask(std::function<T()> query);
  void _tell(std::function<void()> command);
  void _run();
  // On the Redis thread only.
  Reply _command(const std::vector<std::string>& args);
  void _authenticate();
  void _pipeline(const std::vector<std::vector<std::string>>& commands);
  std::optional<std::string> _get(const std::string& key);
  TablePlace _placeOfNode(const std::string& nodeId);
  void _renew();
  void _removeAll();

  Executor& _executor;
  RedisAddress _redis;
  std::string _nodeId;
  std::string _nodeAddress;
  std::int64_t _ttlMs;

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _jobs;
  bool _stopping = false;
  std::thread _thread;

  redisContext* _context = nullptr;
  std::atomic<std::uint64_t> _roundTrips{0};
  std::atomic<std::uint64_t> _failures{0};
  std::atomic<bool> _reachable{true};
  void _noteTrip(bool reached);
  std::map<std::string, std::string> _owned;              // this node's keys and values
  std::map<std::string, std::set<std::string>> _seatsOf;  // code -> its seat keys
  std::map<std::string, std::set<std::string>> _quick;    // queue key -> codes offered
};

}  // namespace tolvan::server
