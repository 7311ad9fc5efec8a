// The strength of the computer opponents, weakest first. Its names are the
// stored and transmitted form ("easy", "normal", "hard", "master").
#pragma once

namespace tolvan {

enum class AiDifficulty { easy, normal, hard, master };

}  // namespace tolvan
