// Table codes, session tokens (kept only as their hash) and match secrets
// from the cryptographic random source; what a secret deals is the engine's
// fair deal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvan::server {

using TokenHash = std::array<unsigned char, 32>;

// Six characters from an alphabet without look-alikes (no 0/O, 1/I/L).
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kCodeLength = 6;

std::string newRoomCode();
// 256 random bits as 64 hex digits.
std::string newToken();
// A match's secret: 256 bits as 64 lower-case hex digits.
std::string newMatchSecret();
TokenHash hashToken(std::string_view token);
bool sameHash(const TokenHash& a, const TokenHash& b);

}  // namespace tolvan::server
