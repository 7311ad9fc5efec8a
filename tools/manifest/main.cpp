// tolvan-manifest: the packager's side of the installation check.
//   write --root DIR --out FILE [--public-key HEX] FILE...   hashes the files (paths under DIR) into
//        the manifest FILE and signs it into FILE.sig with the seed in TOLVAN_SIGNING_KEY, or marks
//        it "unsigned" when there is none; the build's public key must belong to that seed
//   check --root DIR --manifest FILE [--public-key HEX]      checks an installed tree
//   keygen                                                    prints a new seed and its public key
//   public-key                                                the public key of TOLVAN_SIGNING_KEY
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sodium.h>

#include "integrity/integrity_manifest.h"

namespace {

using namespace tolvan::integrity;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tolvan-manifest write --root DIR --out FILE [--public-key HEX] FILE... | "
    "check --root DIR --manifest FILE [--public-key HEX] | keygen | public-key";

struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> files;
};

Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.starts_with("--")) {
      if (i + 1 >= argc) throw std::invalid_argument(word);
      a.options[word] = argv[++i];
    } else {
      a.files.push_back(word);
    }
  }
  return a;
}

std::string option(const Arguments& a, const std::string& name) {
  const auto it = a.options.find(name);
  if (it == a.options.end()) throw std::invalid_argument("missing " + name);
  return it->second;
}

// The packager's seed; it lives only in the environment of the packaging run.
std::optional<SecretSeed> signingSeed() {
  const char* hex = std::getenv("TOLVAN_SIGNING_KEY");
  if (!hex || !*hex) return std::nullopt;
  const auto seed = key32FromHex(hex);
  if (!seed) throw std::runtime_error("TOLVAN_SIGNING_KEY is not 64 hex digits");
  return seed;
}

std::optional<PublicKey> publicKeyOption(const Arguments& a) {
  const auto it = a.options.find("--public-key");
  if (it == a.options.end() || it->second.empty()) return std::nullopt;
  const auto key = key32FromHex(it->second);
  if (!key) throw std::runtime_error("the public key is not 64 hex digits");
  return key;
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

int write(const Arguments& a) {
  const fs::path root = fs::absolute(option(a, "--root")).lexically_normal();
  const fs::path out = option(a, "--out");
  const auto seed = signingSeed();
  const auto buildKey = publicKeyOption(a);
  // A package whose app cannot verify its own manifest would call every
  // installation modified; refuse to make one.
  if (seed.has_value() != buildKey.has_value() || (seed && publicKeyOf(*seed) != *buildKey)) {
    throw std::runtime_error("the signing key in TOLVAN_SIGNING_KEY does not belong to the build's public key");
  }
  std::vector<ManifestEntry> entries;
  for (const std::string& name : a.files) {
    const fs::path file = fs::absolute(name).lexically_normal();
    const std::string relative = file.lexically_relative(root).generic_string();
    if (relative.empty() || relative.starts_with("..")) throw std::runtime_error(name + " lies outside the root");
    const FileHash hash = fileSha256(file);
    if (hash.status != FileHashStatus::ok) throw std::runtime_error("cannot read " + name);
    entries.push_back({relative, hash.sha256});
  }
  const std::string text = manifestText(entries);
  readManifest(text);  // the app's reader must accept what we write
  writeFile(out, text);
  writeFile(out.string() + ".sig", signatureText(text, seed));
  std::printf("tolvan-manifest: %zu files, %s\n", entries.size(), seed ? "signed" : "unsigned");
  return 0;
}

int check(const Arguments& a) {
  const fs::path manifest = option(a, "--manifest");
  const IntegrityResult r = checkInstallation({option(a, "--root"), manifest, manifest.string() + ".sig"},
                                              publicKeyOption(a));
  std::printf("%s\n", std::string(stateName(r.state)).c_str());
  for (const auto& f : r.modifiedFiles) std::printf("modified %s\n", f.c_str());
  for (const auto& f : r.missingFiles) std::printf("missing %s\n", f.c_str());
  if (!r.detail.empty()) std::printf("%s\n", r.detail.c_str());
  if (r.state == IntegrityState::modified) return 1;
  return r.state == IntegrityState::checkFailed ? 3 : 0;
}

int keygen() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  SecretSeed seed;
  randombytes_buf(seed.data(), seed.size());
  const PublicKey pk = publicKeyOf(seed);
  std::printf("TOLVAN_SIGNING_KEY=%s\n", toHex(seed.data(), seed.size()).c_str());
  std::printf("TOLVAN_MANIFEST_PUBLIC_KEY=%s\n", toHex(pk.data(), pk.size()).c_str());
  sodium_memzero(seed.data(), seed.size());
  return 0;
}

int publicKey() {
  const auto seed = signingSeed();
  if (!seed) throw std::runtime_error("TOLVAN_SIGNING_KEY is not set");
  const PublicKey pk = publicKeyOf(*seed);
  std::printf("%s\n", toHex(pk.data(), pk.size()).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage << '\n';
    return 2;
  }
  const std::string command = argv[1];
  Arguments arguments;
  try {
    arguments = parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << kUsage << " (" << e.what() << ")\n";
    return 2;
  }
  try {
    if (command == "write") return write(arguments);
    if (command == "check") return check(arguments);
    if (command == "keygen") return keygen();
    if (command == "public-key") return publicKey();
  } catch (const std::invalid_argument& e) {
    std::cerr << kUsage << " (" << e.what() << ")\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tolvan-manifest: " << e.what() << '\n';
    return 1;
  }
  std::cerr << kUsage << '\n';
  return 2;
}
