// libsodium's one-time start and its hex text, shared by the server's secrets
// and the fair deal (which tolvan-cli links without the server).
#pragma once

#include <sodium.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tolvan::server {

inline void ensureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

// Lower-case hex digits of the bytes.
inline std::string hexOf(const unsigned char* bytes, std::size_t size) {
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace tolvan::server
