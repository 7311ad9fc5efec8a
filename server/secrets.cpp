/*
 * Draws codes, tokens and match secrets from libsodium's random generator, and hashes and compares
 * tokens.
 */
#include "secrets.h"

#include "fairness/sodium_text.h"

namespace tolvan::server {
namespace {

std::string randomHex(std::size_t bytes) {
  ensureSodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return hexOf(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

}  // namespace

std::string newRoomCode() {
  ensureSodium();
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i) {
    // With 31 characters, a random byte's remainder would favour the first 8 (256 = 8 * 31 + 8);
    // the uniform draw does not.
    code += kCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kCodeAlphabet.size()))];
  }
  return code;
}

std::string newToken() { return randomHex(32); }

std::string newMatchSecret() {
  ensureSodium();
  std::array<unsigned char, 32> secret{};
  randombytes_buf(secret.data(), secret.size());
  std::string hex = hexOf(secret.data(), secret.size());
  // Wipes the raw bytes in a way the optimiser may not drop; the returned hex still holds the
  // secret.
  sodium_memzero(secret.data(), secret.size());
  return hex;
}

TokenHash hashToken(std::string_view token) {
  TokenHash h{};
  crypto_hash_sha256(h.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return h;
}

bool sameHash(const TokenHash& a, const TokenHash& b) { return sodium_memcmp(a.data(), b.data(), a.size()) == 0; }

}  // namespace tolvan::server
