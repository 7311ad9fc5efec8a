/*
 * Answers table look-ups from a set of this process's own codes, each completion already fulfilled
 * when it is returned, and builds queue names and checks codes.
 */
#include "room_directory.h"

namespace tolvan::server {

Completion<bool> InMemoryDirectory::reserveCode(const std::string& code) {
  Completion<bool> done(_executor);
  done.complete(_codes.insert(code).second);
  return done;
}

Completion<TablePlace> InMemoryDirectory::findTable(const std::string& code) {
  return _ready(_codes.count(code) ? TablePlace{TablePlace::Kind::here, {}} : TablePlace{});
}

Completion<TablePlace> InMemoryDirectory::_ready(TablePlace place) {
  Completion<TablePlace> done(_executor);
  done.complete(std::move(place));
  return done;
}

std::string quickQueue(int aiSkill, const GameRules& rules) {
  // Queue equality is text equality: skill 2 gives "2:" followed by the rules' JSON, so one
  // differing value there makes another queue.
  return std::to_string(aiSkill) + ":" + rules.toJson().dump();
}

bool wellFormedCode(const std::string& code) {
  if (code.size() != kCodeLength) return false;
  for (const char c : code) {
    if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace tolvan::server
