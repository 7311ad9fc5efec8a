/*
 * Measures the bracket depth of raw text before the parser sees it, so text that is too deep or
 * malformed becomes an empty optional instead of an exception. For messages it renders a value in
 * bounded length.
 */
#include "rules/outside_json.h"

namespace tolvan {

bool jsonDepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, [[1]] passes and [[[1]]] fails at its third bracket.
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<Json> parseOutsideJson(std::string_view text) {
  if (!jsonDepthWithin(text)) return std::nullopt;
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::string jsonExcerpt(const Json& value) {
  constexpr std::size_t kMaxChars = 40;
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object of " + std::to_string(value.size()) + " keys";
  // A cut may split a UTF-8 sequence; the replacing handler keeps dump() from throwing.
  constexpr auto kReplace = Json::error_handler_t::replace;
  // The limit counts bytes: a string of 40 stays whole, one of 41 is cut.
  if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxChars) {
    return Json(value.get_ref<const std::string&>().substr(0, kMaxChars)).dump(-1, ' ', false, kReplace) + "...";
  }
  return value.dump(-1, ' ', false, kReplace);
}

}  // namespace tolvan
