// libsodium's one-time start and its hex text, shared by the fair deal and
// the server's secrets, tokens and directory keys.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tolvan {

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

}  // namespace tolvan
