/*
 * Records in Redis which node holds each table code, seat and quick queue offer, and looks them up
 * for other nodes. Public calls only queue a job; one thread runs the jobs in order, and answers
 * return through the executor. After the constructor's first renewal, that thread alone uses the
 * connection and the maps _owned, _seatsOf and _quick, so they need no lock; _mutex guards just
 * _jobs and _stopping. Entries expire unless renewed, so those of a node that dies vanish by
 * themselves. The maps are what renewal writes, which is why jobs update them even when Redis is
 * away.
 */
#include "redis_directory.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "fairness/sodium_text.h"

namespace tolvan::server {

namespace {

constexpr const char* kUnreachable = "the room directory cannot be reached";

// A table key holds a node id, a node key that node's address, a seat key the node id, code and
// seat, and a quick key a set of codes. Finding a table's address thus takes two lookups.
std::string tableKey(const std::string& code) { return "tolvan:table:" + code; }
std::string nodeKey(const std::string& id) { return "tolvan:node:" + id; }
std::string seatKey(const TokenHash& hash) { return "tolvan:seat:" + hexOf(hash.data(), hash.size()); }
std::string quickKey(const std::string& queue) { return "tolvan:quick:" + queue; }

// Drawn anew for each directory, so a restarted node does not take entries left by its earlier run
// for its own.
std::string newNodeId() {
  ensureSodium();
  unsigned char raw[8];
  randombytes_buf(raw, sizeof raw);
  return hexOf(raw, sizeof raw);
}

}  // namespace

RedisAddress parseRedisUrl(const std::string& url) {
  constexpr std::string_view kScheme = "redis://";
  constexpr const char* kForm = "the directory must be redis://HOST:PORT or redis://USER@HOST:PORT";
  if (url.rfind(kScheme, 0) != 0) throw std::invalid_argument(kForm);
  std::string rest = url.substr(kScheme.size());
  RedisAddress address;
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    address.user = rest.substr(0, at);
    rest = rest.substr(at + 1);
    // Whatever is on the command line shows in the process list.
    if (address.user.find(':') != std::string::npos) {
      throw std::invalid_argument("the directory's password belongs in --directory-password-file, not in its address");
    }
    // Printable ASCII without the space: control characters and bytes above 0x7E are refused.
    const bool plain = std::all_of(address.user.begin(), address.user.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    if (address.user.empty() || address.user.size() > 128 || !plain) throw std::invalid_argument(kForm);
  }
  // The last colon splits host from port; a colon at the very start would mean an empty host.
  const auto colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument(kForm);
  const std::string host = rest.substr(0, colon);
  const std::string port = rest.substr(colon + 1);
  // Five digits at most keep stoi from overflowing: 99999 still converts and then fails the range
  // check. A path after the port fails the digit check.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) < 1 || std::stoi(port) > 65535 || host.find_first_of("/@ ") != std::string::npos) {
    throw std::invalid_argument(kForm);
  }
  address.host = host;
  address.port = std::stoi(port);
  return address;
}

RedisDirectory::RedisDirectory(Executor& executor, RedisAddress redis, std::string nodeAddress, std::int64_t ttlMs)
    : _executor(executor),
      _redis(std::move(redis)),
      _nodeId(newNodeId()),
      _nodeAddress(std::move(nodeAddress)),
      _ttlMs(ttlMs) {
  _renew();  // before the thread starts: a node that cannot register does not start
  _thread = std::thread([this] { _run(); });
}

RedisDirectory::~RedisDirectory() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_one();
  // Jobs already queued still run before the thread ends, and the connection is freed only once
  // nothing can be using it.
  _thread.join();
  if (_context) redisFree(_context);
}

// The command runs on the directory's thread with no handler around it, so it must catch its own
// exceptions; one that escaped would end the process.
void RedisDirectory::_tell(std::function<void()> command) {
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(command));
  }
  _wake.notify_one();
}

// Runs the query on the directory's thread and hands its value or its exception to the completion.
// The posted closure holds copies and no pointer to the directory.
template <class T>
Completion<T> RedisDirectory::_ask(std::function<T()> query) {
  Completion<T> done(_executor);
  _tell([this, done, query = std::move(query)] {
    std::optional<T> value;
    std::exception_ptr error;
    try {
      value = query();
    } catch (...) {
      error = std::current_exception();
    }
    // The answer is settled on the loop that awaits it.
    _executor.post([done, value, error]() mutable {
      if (error) {
        done.fail(error);
      } else {
        done.complete(*value);
      }
    });
  });
  return done;
}

// Jobs in the order given; between them, and when idle, the liveness key and
// every entry of the node are renewed a few times per time to live.
void RedisDirectory::_run() {
  using Clock = std::chrono::steady_clock;
  // A third of the time to live leaves room for a missed renewal: with 30000 ms, one that fails at
  // 10 s can be made good at 20 s, before the entries expire at 30 s. The floor of 1 ms keeps the
  // period above zero.
  const auto period = std::chrono::milliseconds(std::max<std::int64_t>(_ttlMs / 3, 1));
  auto nextRenewal = Clock::now() + period;
  std::unique_lock lock(_mutex);
  for (;;) {
    if (_jobs.empty() && !_stopping) _wake.wait_until(lock, nextRenewal);
    // Checked ahead of the jobs, so that a long queue cannot hold renewal back until the entries
    // expire.
    if (Clock::now() >= nextRenewal) {
      // The lock is never held during a trip to Redis; otherwise callers of _tell() would wait for
      // the network.
      lock.unlock();
      try {
        _renew();
      } catch (const std::exception&) {
        // Redis is away: the tables here play on, and the entries come back
        // with the next renewal that gets through.
      }
      lock.lock();
      // Counted from the end of the renewal, so slow ones do not pile up.
      nextRenewal = Clock::now() + period;
      continue;
    }
    if (!_jobs.empty()) {
      auto job = std::move(_jobs.front());
      _jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
      continue;
    }
    // Reached only with an empty queue, so the final removal comes after every queued change.
    if (_stopping) break;
  }
  lock.unlock();
  try {
    _removeAll();
  } catch (const std::exception&) {
    // The entries expire by themselves.
  }
}

// Sends one command, connecting first if there is no connection. A failed trip drops the
// connection and throws; the command is not repeated, and the next one connects afresh.
RedisDirectory::Reply RedisDirectory::_command(const std::vector<std::string>& args) {
  if (!_context) {
    const timeval limit{1, 0};
    _context = redisConnectWithTimeout(_redis.host.c_str(), _redis.port, limit);
    if (!_context || _context->err) {
      if (_context) redisFree(_context);
      _context = nullptr;
      _noteTrip(false);
      throw std::runtime_error(kUnreachable);
    }
    // The one-second limit holds for each wait on the socket too, not just for connecting.
    redisSetTimeout(_context, limit);
    if (!_redis.password.empty()) _authenticate();
  }
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  // Every argument travels as its own length-prefixed string: no text from a
  // client can become part of another command.
  Reply reply(static_cast<redisReply*>(
      redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  if (!reply) {
    redisFree(_context);
    _context = nullptr;
    _noteTrip(false);
    throw std::runtime_error(kUnreachable);
  }
  _noteTrip(true);
  // An error reply counts as a trip that reached Redis, and the connection is kept.
  if (reply->type == REDIS_REPLY_ERROR) throw std::runtime_error("the room directory refused a command");
  return reply;
}

// Relaxed order is enough: these are standalone figures, and no other data is published through
// them.
void RedisDirectory::_noteTrip(bool reached) {
  _roundTrips.fetch_add(1, std::memory_order_relaxed);
  if (!reached) _failures.fetch_add(1, std::memory_order_relaxed);
  _reachable.store(reached, std::memory_order_relaxed);
}

// The password goes to Redis alone: never to a log line or an error text.
void RedisDirectory::_authenticate() {
  std::vector<const char*> argv = {"AUTH"};
  std::vector<std::size_t> lengths = {4};
  if (!_redis.user.empty()) {
    argv.push_back(_redis.user.data());
    lengths.push_back(_redis.user.size());
  }
  argv.push_back(_redis.password.data());
  lengths.push_back(_redis.password.size());
  Reply reply(static_cast<redisReply*>(
      redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  if (!reply || reply->type == REDIS_REPLY_ERROR) {
    redisFree(_context);
    _context = nullptr;
    throw std::runtime_error(reply ? "the room directory refused the password" : kUnreachable);
  }
}

void RedisDirectory::_pipeline(const std::vector<std::vector<std::string>>& commands) {
  // A lone command, such as the constructor's first renewal, goes through _command(), so a refusal
  // by Redis throws.
  if (commands.size() == 1) {
    _command(commands.front());
    return;
  }
  _command({"PING"});  // connects when needed
  for (const auto& args : commands) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    redisAppendCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  // Exactly one reply is read per command appended; one left unread would be taken for the answer
  // to a later command. The replies are not looked at, so one refused command does not stop the
  // rest.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(_context, &raw) != REDIS_OK) {
      redisFree(_context);
      _context = nullptr;
      _noteTrip(false);
      throw std::runtime_error(kUnreachable);
    }
    freeReplyObject(raw);
  }
  _noteTrip(true);
}

std::optional<std::string> RedisDirectory::_get(const std::string& key) {
  Reply reply = _command({"GET", key});
  if (reply->type != REDIS_REPLY_STRING) return std::nullopt;
  return std::string(reply->str, reply->len);
}

// This node is recognised by its id without asking Redis. An id whose node key has expired means
// the entry has outlived its node.
TablePlace RedisDirectory::_placeOfNode(const std::string& nodeId) {
  if (nodeId == _nodeId) return {TablePlace::Kind::here, {}};
  const auto address = _get(nodeKey(nodeId));
  if (!address) return {TablePlace::Kind::lost, {}};
  return {TablePlace::Kind::there, *address};
}

// One round trip for the lot: a node of a thousand tables renews some four
// thousand keys each time.
void RedisDirectory::_renew() {
  const std::string ttl = std::to_string(_ttlMs);
  std::vector<std::vector<std::string>> commands = {{"SET", nodeKey(_nodeId), _nodeAddress, "PX", ttl}};
  // Whole values are written, not just new expiry times, so entries that Redis has lost come back.
  // Three owned keys and one queue of two codes make six commands with the node's own key.
  for (const auto& [key, value] : _owned) commands.push_back({"SET", key, value, "PX", ttl});
  for (const auto& [key, codes] : _quick) {
    if (codes.empty()) continue;
    commands.push_back({"SADD", key});
    commands.back().insert(commands.back().end(), codes.begin(), codes.end());
    // The set is shared between nodes, so this also prolongs codes of nodes that have gone;
    // findQuick() clears those out.
    commands.push_back({"PEXPIRE", key, ttl});
  }
  _pipeline(commands);
}

void RedisDirectory::_removeAll() {
  std::vector<std::vector<std::string>> commands;
  for (const auto& [key, codes] : _quick) {
    // Only this node's codes are taken out; deleting the set would drop other nodes' offers as
    // well.
    for (const std::string& code : codes) commands.push_back({"SREM", key, code});
  }
  for (const auto& [key, value] : _owned) commands.push_back({"DEL", key});
  commands.push_back({"DEL", nodeKey(_nodeId)});
  _pipeline(commands);
}

Completion<bool> RedisDirectory::reserveCode(const std::string& code) {
  return _ask<bool>([this, code] {
    const std::string key = tableKey(code);
    // NX makes the check and the write one step: of two nodes asking for the same code, one gets
    // it and the other false. Only a won code enters _owned, so another node's entry is not
    // renewed from here.
    Reply reply = _command({"SET", key, _nodeId, "NX", "PX", std::to_string(_ttlMs)});
    if (reply->type != REDIS_REPLY_STATUS) return false;  // another node holds it
    _owned[key] = _nodeId;
    return true;
  });
}

// Deletes a table's entry and its seats' entries in one command: with three seats, four keys.
// Quick queues are not touched; withdrawQuick() does that.
void RedisDirectory::releaseCode(const std::string& code) {
  _tell([this, code] {
    std::vector<std::string> keys = {tableKey(code)};
    if (const auto seats = _seatsOf.find(code); seats != _seatsOf.end()) {
      keys.insert(keys.end(), seats->second.begin(), seats->second.end());
      _seatsOf.erase(seats);
    }
    // Forgotten before the command is sent, so a failed delete is not undone by the next renewal.
    for (const std::string& key : keys) _owned.erase(key);
    keys.insert(keys.begin(), "DEL");
    try {
      _command(keys);
    } catch (const std::exception&) {
      // Not renewed any more, the entries expire.
    }
  });
}

Completion<TablePlace> RedisDirectory::findTable(const std::string& code) {
  return _ask<TablePlace>([this, code] {
    const auto node = _get(tableKey(code));
    return node ? _placeOfNode(*node) : TablePlace{};
  });
}

void RedisDirectory::putSeat(const TokenHash& hash, const std::string& code, int seat) {
  _tell([this, key = seatKey(hash), code, seat] {
    // The node id stands first and is plain hex, so findSeat() can cut it off at the first space.
    const std::string value = _nodeId + " " + code + " " + std::to_string(seat);
    _owned[key] = value;
    _seatsOf[code].insert(key);
    try {
      _command({"SET", key, value, "PX", std::to_string(_ttlMs)});
    } catch (const std::exception&) {
      // The next renewal writes it.
    }
  });
}

Completion<TablePlace> RedisDirectory::findSeat(const TokenHash& hash) {
  return _ask<TablePlace>([this, key = seatKey(hash)] {
    const auto entry = _get(key);
    return entry ? _placeOfNode(entry->substr(0, entry->find(' '))) : TablePlace{};
  });
}

void RedisDirectory::offerQuick(const std::string& queue, const std::string& code) {
  _tell([this, key = quickKey(queue), code] {
    _quick[key].insert(code);
    try {
      _command({"SADD", key, code});
      // SADD sets no expiry, so without this a new set would outlive its node.
      _command({"PEXPIRE", key, std::to_string(_ttlMs)});
    } catch (const std::exception&) {
      // The next renewal offers it.
    }
  });
}

void RedisDirectory::withdrawQuick(const std::string& queue, const std::string& code) {
  _tell([this, key = quickKey(queue), code] {
    // A queue that has lost its last code is dropped from the map, so renewal has nothing to send
    // for it.
    if (auto it = _quick.find(key); it != _quick.end() && it->second.erase(code) && it->second.empty()) {
      _quick.erase(it);
    }
    try {
      _command({"SREM", key, code});
    } catch (const std::exception&) {
      // Checked again by whoever finds it.
    }
  });
}

// A few offered tables are looked at; one of a node that has gone, or that
// has closed, is taken off the queue on the way.
Completion<TablePlace> RedisDirectory::findQuick(const std::string& queue) {
  return _ask<TablePlace>([this, key = quickKey(queue)] {
    // Up to 16 different codes, picked at random. At worst each costs two lookups and a removal,
    // 49 commands with this one.
    Reply members = _command({"SRANDMEMBER", key, "16"});
    std::vector<std::string> codes;
    if (members->type == REDIS_REPLY_ARRAY) {
      for (std::size_t i = 0; i < members->elements; ++i) {
        codes.emplace_back(members->element[i]->str, members->element[i]->len);
      }
    }
    for (const std::string& code : codes) {
      const auto node = _get(tableKey(code));
      const TablePlace place = node ? _placeOfNode(*node) : TablePlace{};
      if (place.kind == TablePlace::Kind::there) return place;
      // A table held here is passed over but stays on offer for other nodes to find.
      if (place.kind != TablePlace::Kind::here) _command({"SREM", key, code});
    }
    return TablePlace{};
  });
}

}  // namespace tolvan::server
