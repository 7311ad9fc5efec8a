// The strength of the computer seats. The index of each value is what the
// settings store, so the order of the enumeration is fixed.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tolvan {

enum class AiDifficulty { easy = 0, normal = 1, hard = 2, master = 3 };

inline constexpr std::array<AiDifficulty, 4> kAiDifficulties = {AiDifficulty::easy, AiDifficulty::normal,
                                                                 AiDifficulty::hard, AiDifficulty::master};

// The heuristic seat's skill: 1 for normal, 0 for every other strength.
constexpr int skill(AiDifficulty d) { return d == AiDifficulty::normal ? 1 : 0; }
// Hard, and master when no neural seat can be made, play the classic opponent.
constexpr bool usesClassic(AiDifficulty d) { return d == AiDifficulty::hard || d == AiDifficulty::master; }
constexpr bool usesNeural(AiDifficulty d) { return d == AiDifficulty::master; }

// "easy", "normal", "hard", "master".
std::string_view nameOf(AiDifficulty d);
// The strength with that name, or none.
std::optional<AiDifficulty> aiDifficultyNamed(std::string_view name);
// The strength stored under that index, or none outside 0..3.
std::optional<AiDifficulty> aiDifficultyAt(long long index);

}  // namespace tolvan
