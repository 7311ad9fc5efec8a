// The installation manifest: every installed file of the game with its SHA-256,
// one "<64 hex>  <path>" line each (the form sha256sum -c reads, paths relative
// to the installation prefix, sorted), and beside it a signature file that holds
// "ed25519 <128 hex>" over the manifest's bytes, or "unsigned" for a build made
// without a signing key. No Qt here: the packaging tool writes what the app checks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan::integrity {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretSeed = std::array<std::uint8_t, 32>;

// A manifest or signature file that does not read; the message is fixed.
class ManifestFormatException : public std::runtime_error {
 public:
  ManifestFormatException() : std::runtime_error("bad installation manifest") {}
};

struct ManifestEntry {
  std::string path;    // relative to the prefix, '/'-separated
  std::string sha256;  // 64 lower-case hex digits
  bool operator==(const ManifestEntry&) const = default;
};

inline constexpr std::string_view kUnsignedMark = "unsigned";
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;

// The manifest's text; entries are sorted by path.
std::string manifestText(std::vector<ManifestEntry> entries);
// Strict: throws ManifestFormatException on any line out of form, a path that
// is absolute or climbs out of the prefix, a repeated path or an empty list.
std::vector<ManifestEntry> readManifest(std::string_view text);

// The signature file's text for a manifest: signed with the seed, or "unsigned".
std::string signatureText(std::string_view manifest, const std::optional<SecretSeed>& seed);
PublicKey publicKeyOf(const SecretSeed& seed);

// Hex forms (lower case); parsing fails on anything but exactly 64 hex digits.
std::string toHex(const std::uint8_t* bytes, std::size_t size);
std::optional<std::array<std::uint8_t, 32>> key32FromHex(std::string_view hex);

enum class FileHashStatus { ok, missing, unreadable, stopped };
struct FileHash {
  FileHashStatus status = FileHashStatus::ok;
  std::string sha256;
};
// Reads the file in chunks; `stop` set from another thread ends it early.
FileHash fileSha256(const std::filesystem::path& file, const std::atomic<bool>* stop = nullptr);

enum class IntegrityState { intact, modified, unsignedBuild, checkFailed };

struct IntegrityResult {
  IntegrityState state = IntegrityState::checkFailed;
  std::vector<std::string> modifiedFiles;  // the manifest itself when its signature fails
  std::vector<std::string> missingFiles;
  std::string detail;  // why the check failed; empty otherwise
  bool operator==(const IntegrityResult&) const = default;
};

// "intact", "modified", "unsigned", "checkFailed": the names crash reports carry.
std::string_view stateName(IntegrityState state);

struct InstallationPaths {
  std::filesystem::path root;       // the installation prefix the manifest's paths hang from
  std::filesystem::path manifest;   // the manifest file
  std::filesystem::path signature;  // the signature file
};

// The whole check. Without a public key the build is unsigned: the files are
// still compared when a manifest is there, for the record. With a key, a
// manifest that is missing, unsigned or not matching its signature means a
// modified installation; only files that cannot be read fail the check.
IntegrityResult checkInstallation(const InstallationPaths& paths, const std::optional<PublicKey>& publicKey,
                                  const std::atomic<bool>* stop = nullptr);

}  // namespace tolvan::integrity
