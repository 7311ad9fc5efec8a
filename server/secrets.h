// Everything the server draws from the cryptographic random source: table
// codes, session tokens (kept only as their hash) and the match seed with the
// salt of its commitment.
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
TokenHash hashToken(std::string_view token);
bool sameHash(const TokenHash& a, const TokenHash& b);

std::uint32_t newSeed();
std::string newSalt();
// Hex SHA-256 of the text "<seed>:<salt>"; published before the deal and
// checkable once the seed and salt are revealed.
std::string seedCommitment(std::uint32_t seed, std::string_view salt);

}  // namespace tolvan::server
