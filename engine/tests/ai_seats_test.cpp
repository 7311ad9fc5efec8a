/*
 * Checks the strengths against a table, looking each up by name and by index, and then checks that
 * the seat built for a strength is of the class its attributes call for.
 */
#include <gtest/gtest.h>

#include "ai/ai_seats.h"
#include "ai/binary_ai.h"
#include "ai/heuristic_ai.h"

namespace tolvan {
namespace {

TEST(AiDifficulty, AttributesNamesAndIndices) {
  struct Case {
    AiDifficulty d;
    const char* name;
    int index, skill;
    bool classic, neural;
  };
  const std::vector<Case> cases = {
      {AiDifficulty::easy, "easy", 0, 0, false, false},
      {AiDifficulty::normal, "normal", 1, 1, false, false},
      {AiDifficulty::hard, "hard", 2, 0, true, false},
      {AiDifficulty::master, "master", 3, 0, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameOf(c.d), c.name);
    EXPECT_EQ(aiDifficultyNamed(c.name), c.d);
    EXPECT_EQ(aiDifficultyAt(c.index), c.d);
    EXPECT_EQ(skill(c.d), c.skill) << c.name;
    EXPECT_EQ(usesClassic(c.d), c.classic) << c.name;
    EXPECT_EQ(usesNeural(c.d), c.neural) << c.name;
  }
  // Names must match exactly: a capital letter or a trailing space is enough to be refused.
  for (const char* bad : {"", "Hard", "expert", "hard "}) EXPECT_FALSE(aiDifficultyNamed(bad)) << bad;
  // The low 32 bits of 1LL << 40 are zero, so an index narrowed to int before its range check
  // would pass as easy.
  for (long long bad : {-1LL, 4LL, 1LL << 40}) EXPECT_FALSE(aiDifficultyAt(bad)) << bad;
}

TEST(ControllerFor, MakesTheSeatOfEachStrength) {
  PascalRandom random(1);
  for (AiDifficulty d : kAiDifficulties) {
    const auto seat = controllerFor(d, random);
    if (usesClassic(d)) {
      // The cast gives null for a seat of another class, and the ASSERT stops before it is used.
      const auto* classic = dynamic_cast<BinaryAi*>(seat.get());
      ASSERT_NE(classic, nullptr) << nameOf(d);
      EXPECT_FALSE(classic->sixGone());
    } else {
      const auto* heuristic = dynamic_cast<HeuristicAi*>(seat.get());
      ASSERT_NE(heuristic, nullptr) << nameOf(d);
      EXPECT_EQ(heuristic->skill(), skill(d));
    }
  }
}

}  // namespace
}  // namespace tolvan
