// A token bucket: a connection may send `burst` frames at once and `rate`
// frames a second after that.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tolvan::server {

class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : _rate(rate), _burst(burst), _tokens(burst) {}

  bool allow(std::int64_t nowMs) {
    if (_lastMs >= 0) _tokens = std::min(_burst, _tokens + (nowMs - _lastMs) * _rate / 1000.0);
    _lastMs = nowMs;
    if (_tokens < 1.0) return false;
    _tokens -= 1.0;
    return true;
  }

  // Back to a full burst by now: nothing to remember.
  bool full(std::int64_t nowMs) const {
    return _lastMs < 0 || _tokens + (nowMs - _lastMs) * _rate / 1000.0 >= _burst;
  }

 private:
  double _rate;
  double _burst;
  double _tokens;
  std::int64_t _lastMs = -1;
};

}  // namespace tolvan::server
