/*
 * Writes, signs, parses and checks the list of installed files and their hashes. On the writing
 * side, manifestText makes the text and signatureText signs exactly those bytes. checkInstallation
 * goes the other way: it loads the manifest, verifies the signature when there is a public key,
 * and only then parses the lines and hashes each file under the root. Helpers report trouble by
 * exception or by status, and checkInstallation turns both into an IntegrityResult. The text form
 * is strict on both sides, so a change to the writer needs the same change in the reader.
 */
#include "integrity/integrity_manifest.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <sodium.h>

namespace tolvan::integrity {
namespace {

constexpr std::string_view kSignedMark = "ed25519 ";
constexpr std::size_t kChunk = 64 * 1024;

void initSodium() {
  // Safe to call from any thread and more than once.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// Upper-case digits are refused, and an empty text passes, so callers fix the length themselves.
bool isHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A path that stays inside the prefix: relative, '/'-separated, no empty,
// "." or ".." parts, printable ASCII or UTF-8 without control characters.
bool isInstalledPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') return false;
  }
  std::size_t start = 0;
  // For "a/b" the parts are [0,1) and [2,3), then start is 4, past the size of 3, and the loop
  // ends. On the last part find gives npos, which min cuts down to the size.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The file's bytes, or nothing when it is missing; throws when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    if (error && error != std::errc::no_such_file_or_directory) throw std::runtime_error("cannot read " + file.string());
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::string text;
  char buffer[4096];
  // The last read usually comes up short and sets the fail state, yet gcount still holds its
  // bytes; without the second test the tail of the file would be lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked while reading, so an oversized file is given up at most one buffer past the limit
    // instead of being loaded whole.
    if (text.size() > kMaxManifestBytes) throw ManifestFormatException();
  }
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return text;
}

bool signatureMatches(std::string_view manifest, std::string_view signature, const PublicKey& key) {
  // The mark takes 8 characters, the signature 128 hex digits and the newline 1, so the file must
  // be exactly 137 bytes. The "unsigned" text fails here.
  if (signature.size() != kSignedMark.size() + 129 || !signature.starts_with(kSignedMark) || signature.back() != '\n') {
    return false;
  }
  const std::string_view hex = signature.substr(kSignedMark.size(), 128);
  // sodium_hex2bin would also take upper-case digits; this keeps a single accepted spelling for
  // each signature.
  if (!isHex(hex)) return false;
  unsigned char bytes[crypto_sign_BYTES];
  std::size_t length = 0;
  if (sodium_hex2bin(bytes, sizeof bytes, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof bytes) {
    return false;
  }
  return crypto_sign_verify_detached(bytes, reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size(),
                                     key.data()) == 0;
}

}  // namespace

std::string manifestText(std::vector<ManifestEntry> entries) {
  // Sorting makes the text, and so its signature, independent of the order in which the entries
  // were gathered.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  std::string text;
  for (const ManifestEntry& e : entries) text += e.sha256 + "  " + e.path + "\n";
  return text;
}

std::vector<ManifestEntry> readManifest(std::string_view text) {
  // The required final newline means the find below always succeeds and no half-written last line
  // is accepted.
  if (text.empty() || text.size() > kMaxManifestBytes || text.back() != '\n') throw ManifestFormatException();
  std::vector<ManifestEntry> entries;
  // Holds views into text, not copies, so they stay valid for the whole loop.
  std::set<std::string_view> seen;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // 64 hash digits, two spaces and at least one path character make 67.
    if (line.size() < 67 || line.substr(64, 2) != "  ") throw ManifestFormatException();
    const std::string_view hash = line.substr(0, 64);
    const std::string_view path = line.substr(66);
    if (!isHex(hash) || !isInstalledPath(path) || !seen.insert(path).second) throw ManifestFormatException();
    entries.push_back({std::string(path), std::string(hash)});
  }
  return entries;
}

std::string toHex(const std::uint8_t* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing zero, so the buffer has one extra byte that pop_back then
  // removes.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::optional<std::array<std::uint8_t, 32>> key32FromHex(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  std::array<std::uint8_t, 32> key{};
  std::size_t length = 0;
  if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != key.size()) {
    return std::nullopt;
  }
  return key;
}

PublicKey publicKeyOf(const SecretSeed& seed) {
  initSodium();
  PublicKey pk{};
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk.data(), sk, seed.data());
  // Only the public half leaves this function; the expanded secret key is wiped from the stack.
  sodium_memzero(sk, sizeof sk);
  return pk;
}

std::string signatureText(std::string_view manifest, const std::optional<SecretSeed>& seed) {
  if (!seed) return std::string(kUnsignedMark) + "\n";
  initSodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed->data());
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size(), sk);
  sodium_memzero(sk, sizeof sk);
  return std::string(kSignedMark) + toHex(signature, sizeof signature) + "\n";
}

FileHash fileSha256(const std::filesystem::path& file, const std::atomic<bool>* stop) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return {FileHashStatus::missing, {}};
  // Links are followed by status, so a link to a regular file is hashed, while a directory or
  // device counts as unreadable.
  if (error || status.type() != std::filesystem::file_type::regular) return {FileHashStatus::unreadable, {}};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {FileHashStatus::unreadable, {}};
  initSodium();
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> buffer(kChunk);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    // Looked at once per 64 KiB chunk, which bounds how much is hashed after a stop. The partial
    // hash is dropped.
    if (stop && stop->load()) return {FileHashStatus::stopped, {}};
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return {FileHashStatus::unreadable, {}};
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  return {FileHashStatus::ok, toHex(digest, sizeof digest)};
}

std::string_view stateName(IntegrityState state) {
  switch (state) {
    case IntegrityState::intact: return "intact";
    case IntegrityState::modified: return "modified";
    case IntegrityState::unsignedBuild: return "unsigned";
    case IntegrityState::checkFailed: return "checkFailed";
  }
  // Reached only by a value outside the enumerators.
  return "checkFailed";
}

IntegrityResult checkInstallation(const InstallationPaths& paths, const std::optional<PublicKey>& publicKey,
                                  const std::atomic<bool>* stop) {
  IntegrityResult result;
  const std::string manifestName = paths.manifest.filename().string();
  try {
    // Step 1. The manifest and, for a signed build, its signature.
    const std::optional<std::string> manifest = readSmallFile(paths.manifest);
    // Past this point and the next test the manifest is present, which the dereferences below rely
    // on.
    if (!publicKey && !manifest) return {IntegrityState::unsignedBuild, {}, {}, {}};
    if (publicKey) {
      if (!manifest) return {IntegrityState::modified, {}, {manifestName}, {}};
      const std::optional<std::string> signature = readSmallFile(paths.signature);
      // The signature is checked over the same string that is parsed below, so a change on disk in
      // between cannot slip in other lines.
      if (!signature || !signatureMatches(*manifest, *signature, *publicKey)) {
        return {IntegrityState::modified, {manifestName}, {}, {}};
      }
    }
    // Step 2. Every listed file against its hash.
    for (const ManifestEntry& entry : readManifest(*manifest)) {
      const FileHash hash = fileSha256(paths.root / entry.path, stop);
      switch (hash.status) {
        case FileHashStatus::ok:
          if (hash.sha256 != entry.sha256) result.modifiedFiles.push_back(entry.path);
          break;
        case FileHashStatus::missing: result.missingFiles.push_back(entry.path); break;
        // One unreadable file ends the check and drops the differences found so far, since the
        // result would be incomplete. A missing or changed file only adds to its list and the loop
        // goes on.
        case FileHashStatus::unreadable: return {IntegrityState::checkFailed, {}, {}, "cannot read " + entry.path};
        case FileHashStatus::stopped: return {IntegrityState::checkFailed, {}, {}, "stopped"};
      }
    }
  } catch (const std::exception& e) {
    // Also catches a malformed manifest, so with a key a correctly signed but badly formed one
    // gives checkFailed, not modified.
    return {IntegrityState::checkFailed, {}, {}, e.what()};
  }
  // Without a key the state stays unsignedBuild even when files differ; the two lists still carry
  // the differences.
  if (!publicKey) result.state = IntegrityState::unsignedBuild;
  else if (result.modifiedFiles.empty() && result.missingFiles.empty()) result.state = IntegrityState::intact;
  else result.state = IntegrityState::modified;
  return result;
}

}  // namespace tolvan::integrity
