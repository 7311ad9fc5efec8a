// The deals of an online match, fixed before the first card by a secret of
// 256 random bits and checkable by anyone once it is revealed. The secret
// travels as 64 hex digits in "seedReveal"'s "salt"; the commitment sent in
// "gameStarted" is SHA-256 of "<seed>:<salt>", and both the dealing key and the
// computers' seed are keyed BLAKE2b hashes of the secret under their own
// labels, so the commitment gives neither away. Round r is dealt by a
// Fisher-Yates shuffle drawn from ChaCha20 under the dealing key, nonce r.
// The server deals by it; the app and tolvan-cli verify-deals check a
// revealed match with it. Making the secret is the server's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/deck.h"

namespace tolvan {

// The seed of the computer players' generator; revealed as "seed".
std::uint32_t computerSeedOf(std::string_view secretHex);
// Hex SHA-256 of the text "<seed>:<salt>".
std::string seedCommitment(std::int64_t seed, std::string_view salt);
// Round r (0 for the first) of the match; none when secretHex is not 64 hex digits.
std::optional<Deal> fairDeal(std::string_view secretHex, int round);

}  // namespace tolvan
