/*
 * Turns one hex secret into the computers' seed and the shuffled deal of each round, and hashes a
 * seed and salt into the commitment text. secretBytes parses the secret, derive makes a separate
 * key from it for each label, and RoundStream turns the dealing key and round number into the
 * draws behind fairDeal's swaps. All of it is deterministic, so the labels, the byte order and the
 * order of draws must stay as they are, or an earlier match no longer gives the same deals.
 */
#include "fairness/fair_deal.h"

#include <array>
#include <vector>

#include "fairness/sodium_text.h"

namespace tolvan {
namespace {

using Key = std::array<unsigned char, 32>;

std::optional<Key> secretBytes(std::string_view hex) {
  Key key{};
  std::size_t length = 0;
  if (hex.size() != 64 || sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != key.size()) {
    return std::nullopt;
  }
  return key;
}

// A keyed BLAKE2b-256 of label under the secret: one independent key per use.
Key derive(const Key& secret, std::string_view label) {
  Key out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(label.data()), label.size(),
                     secret.data(), secret.size());
  return out;
}

// Uniform numbers below n from the ChaCha20 stream of one round.
class RoundStream {
 public:
  RoundStream(const Key& key, int round) : _key(key) {
    static_assert(crypto_stream_chacha20_ietf_NONCEBYTES == 12);
    for (int i = 0; i < 4; ++i) _nonce[static_cast<std::size_t>(i)] = static_cast<unsigned char>(round >> (8 * i));
  }

  std::uint32_t below(std::uint32_t n) {
    // Words at or past the largest multiple of n are drawn again: no bias.
    const std::uint32_t limit = static_cast<std::uint32_t>((std::uint64_t{1} << 32) / n * n - 1);
    for (;;) {
      const std::uint32_t w = _word();
      if (w <= limit) return w % n;
    }
  }

 private:
  std::uint32_t _word() {
    if (_used + 4 > _bytes.size()) {
      // The stream is a prefix of any longer one: grow it and read on.
      _bytes.resize(_bytes.empty() ? 256 : _bytes.size() * 2);
      // Rewrites the whole buffer from the start of the stream; _used stays, so the bytes already
      // read come out the same and reading goes on behind them.
      crypto_stream_chacha20_ietf(_bytes.data(), _bytes.size(), _nonce.data(), _key.data());
    }
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<std::uint32_t>(_bytes[_used++]) << (8 * i);
    return w;
  }

  Key _key;
  std::array<unsigned char, 12> _nonce{};
  std::vector<unsigned char> _bytes;
  std::size_t _used = 0;
};

}  // namespace

std::uint32_t computerSeedOf(std::string_view secretHex) {
  ensureSodium();
  const auto secret = secretBytes(secretHex);
  if (!secret) return 0;
  const Key k = derive(*secret, "tolvan computer seed");
  return static_cast<std::uint32_t>(k[0]) | static_cast<std::uint32_t>(k[1]) << 8 |
         static_cast<std::uint32_t>(k[2]) << 16 | static_cast<std::uint32_t>(k[3]) << 24;
}

std::string seedCommitment(std::int64_t seed, std::string_view salt) {
  ensureSodium();
  const std::string text = std::to_string(seed) + ":" + std::string(salt);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return hexOf(digest, sizeof digest);
}

std::optional<Deal> fairDeal(std::string_view secretHex, int round) {
  ensureSodium();
  const auto secret = secretBytes(secretHex);
  if (!secret || round < 0) return std::nullopt;
  RoundStream stream(derive(*secret, "tolvan deal key"), round);
  Slots slots{};
  std::copy(kCanonicalCards.begin(), kCanonicalCards.end(), slots.begin());
  // Slot i swaps with one of the slots 0 to i, itself included; leaving i out would make some
  // orders impossible.
  for (std::uint32_t i = kDeckSize - 1; i > 0; --i) std::swap(slots[i], slots[stream.below(i + 1)]);
  return Deal::fromSlots(slots);
}

}  // namespace tolvan
