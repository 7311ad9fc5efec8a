// A one-way message queue between two threads. pop() waits for a message;
// after close() it returns none once the queue is empty, and push() drops.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace tolvan {

template <class T>
class Channel {
 public:
  void push(T message) {
    {
      std::lock_guard lock(_mutex);
      if (_closed) return;
      _queue.push_back(std::move(message));
    }
    _wake.notify_one();
  }

  std::optional<T> pop() {
    std::unique_lock lock(_mutex);
    _wake.wait(lock, [&] { return _closed || !_queue.empty(); });
    if (_queue.empty()) return std::nullopt;
    T message = std::move(_queue.front());
    _queue.pop_front();
    return message;
  }

  void close() {
    {
      std::lock_guard lock(_mutex);
      _closed = true;
      _queue.clear();
    }
    _wake.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<T> _queue;
  bool _closed = false;
};

}  // namespace tolvan
