// Limits for JSON that comes from outside (saves, stored rules, server
// frames). Copying, comparing and printing a JSON value recurse once per level,
// so a value nested thousands deep would overflow the stack: readers check the
// depth of the text before parsing it, and messages show only a short excerpt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rules/rules.h"

namespace tolvan {

// Far deeper than any save, rules object or frame of the protocol.
inline constexpr int kMaxJsonDepth = 32;

// True when no array or object in text opens more than maxDepth levels deep.
// Brackets inside strings do not count; text need not be valid JSON.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// The parsed value, or none for text that is not JSON or nests too deeply.
std::optional<Json> parseOutsideJson(std::string_view text);

// A short, bounded rendering of value for a log line: scalars as JSON (long
// strings cut), arrays and objects by their size only.
std::string jsonExcerpt(const Json& value);

}  // namespace tolvan
