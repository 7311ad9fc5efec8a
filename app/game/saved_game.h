// The one resumable local match, kept under "saved_game": a JSON object of the
// opponents' strength by name and the save text as a string inside it.
#pragma once

#include <optional>

#include "ai/ai_difficulty.h"
#include "rules/match_save.h"

namespace tolvan {

struct SavedGame {
  MatchSave match;
  AiDifficulty difficulty = AiDifficulty::normal;

  // Writes "saved_game" and flushes it to disk.
  void store() const;
  // None when nothing is stored or the stored text is not a valid save; an
  // unknown or missing strength loads as normal.
  static std::optional<SavedGame> load();
  // The stored text and its reader, apart from the store.
  std::string encode() const;
  static std::optional<SavedGame> decode(std::string_view text);
  static void remove();

  friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

}  // namespace tolvan
