/*
 * Maps strengths to names through one table, which the reverse lookup searches too.
 */
#include "ai/ai_difficulty.h"

namespace tolvan {

namespace {
// Indexed by enumeration value, so the order must match.
constexpr std::array<std::string_view, 4> kNames = {"easy", "normal", "hard", "master"};
}  // namespace

std::string_view nameOf(AiDifficulty d) { return kNames[static_cast<std::size_t>(d)]; }

std::optional<AiDifficulty> aiDifficultyNamed(std::string_view name) {
  for (AiDifficulty d : kAiDifficulties) {
    if (nameOf(d) == name) return d;
  }
  return std::nullopt;
}

std::optional<AiDifficulty> aiDifficultyAt(long long index) {
  // Compared while still signed: -1 cast first would become a huge index.
  if (index < 0 || index >= static_cast<long long>(kAiDifficulties.size())) return std::nullopt;
  return kAiDifficulties[static_cast<std::size_t>(index)];
}

}  // namespace tolvan
