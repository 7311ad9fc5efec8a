// What a display name may be: printable text that shows as what it says.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tolvan::server {

// The trimmed name, or nothing when it is empty, too long, not well-formed
// UTF-8, holds a character that hides or reorders text, or shows nothing.
std::optional<std::string> cleanName(const std::string& name, std::size_t maxChars);

}  // namespace tolvan::server
