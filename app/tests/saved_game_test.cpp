/*
 * Checks that a stored match comes back equal to the one written, that malformed or foreign texts
 * load as nothing, and that an unusable difficulty does not cost the player the match. The tests
 * write through SavedGame::store or put raw text under the same storage key, then read it back
 * through SavedGame::load.
 */
#include "app_test_support.h"
#include "game/saved_game.h"

namespace tolvan {
namespace {

class SavedGameTest : public testing::StoreTest {};

SavedGame sample() {
  MatchSave save;
  save.snapshot.seed = 12345;
  save.snapshot.round = 2;
  save.snapshot.marks = {4, 0, 2};
  // One decision of each of two kinds, so the round trip covers a widow answer as well as a played
  // card.
  save.decisions = {TakeWidowDecision{true}, PlayDecision{*cardByNumber(24)}};
  return SavedGame{save, AiDifficulty::hard};
}

TEST_F(SavedGameTest, StoreAndLoadRoundTripThroughTheFile) {
  EXPECT_FALSE(SavedGame::load());
  sample().store();
  // On disk at once, as one JSON text with the save as a string inside.
  const QString text = storedValue(keys::kSavedGame);
  EXPECT_TRUE(text.startsWith(R"({"difficulty":"hard","match":"{\"v\":1)")) << text.toStdString();
  const auto loaded = SavedGame::load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, sample());
  SavedGame::remove();
  EXPECT_FALSE(SavedGame::load());
}

TEST_F(SavedGameTest, BadStoredTextsLoadAsNone) {
  const std::string good = sample().match.encode();
  // As a Json string, dump() adds the quotes and escapes that a match nested as text needs.
  const Json goodString = good;
  const std::string cases[] = {
      "not json",
      "[]",
      R"({"difficulty":"hard"})",
      R"({"difficulty":"hard","match":{"v":1}})",
      R"({"difficulty":"hard","match":"{\"v\":2}"})",
      // A good match beside a value nested far too deep for any save.
      R"({"difficulty":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"match":)" + goodString.dump() + "}",
  };
  for (const std::string& text : cases) {
    Storage::putString(keys::kSavedGame, QString::fromStdString(text));
    EXPECT_FALSE(SavedGame::load()) << text.substr(0, 60);
  }
}

TEST_F(SavedGameTest, UnknownOrMissingDifficultyLoadsAsNormal) {
  const Json match = sample().match.encode();
  // The first text names a difficulty the game does not know and the second has none; in both the
  // match itself is good, so the load must succeed.
  for (const std::string& text : {R"({"difficulty":"grandmaster","match":)" + match.dump() + "}",
                                  R"({"match":)" + match.dump() + "}"}) {
    Storage::putString(keys::kSavedGame, QString::fromStdString(text));
    const auto loaded = SavedGame::load();
    ASSERT_TRUE(loaded) << text;
    EXPECT_EQ(loaded->difficulty, AiDifficulty::normal);
  }
}

}  // namespace
}  // namespace tolvan
