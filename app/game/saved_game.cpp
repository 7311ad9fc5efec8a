/*
 * Turns a saved match into JSON text and back, and keeps that text in Storage under one key.
 * Storing goes through encode and loading through decode, so both sides share one format. The
 * match is nested as a string that MatchSave alone writes and reads.
 */
#include "game/saved_game.h"

#include "core/game_settings.h"
#include "core/storage.h"
#include "rules/outside_json.h"

namespace tolvan {

std::string SavedGame::encode() const {
  Json j = Json::object();
  j["difficulty"] = enumName(kAiDifficultyNames, difficulty);
  j["match"] = match.encode();
  return j.dump();
}

std::optional<SavedGame> SavedGame::decode(std::string_view text) {
  const auto parsed = parseOutsideJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& j = *parsed;
  const auto m = j.find("match");
  // The type is checked first because get<std::string> throws on a value of another type.
  if (m == j.end() || !m->is_string()) return std::nullopt;
  auto save = MatchSave::decode(m->get<std::string>());
  if (!save) return std::nullopt;
  AiDifficulty difficulty = AiDifficulty::normal;
  if (const auto d = j.find("difficulty"); d != j.end() && d->is_string()) {
    difficulty = enumFrom(kAiDifficultyNames, QString::fromStdString(d->get<std::string>()), AiDifficulty::normal);
  }
  return SavedGame{std::move(*save), difficulty};
}

void SavedGame::store() const { Storage::putString(keys::kSavedGame, QString::fromStdString(encode())); }

std::optional<SavedGame> SavedGame::load() {
  const auto text = Storage::getString(keys::kSavedGame);
  if (!text) return std::nullopt;
  return decode(text->toStdString());
}

void SavedGame::remove() { Storage::remove(keys::kSavedGame); }

}  // namespace tolvan
