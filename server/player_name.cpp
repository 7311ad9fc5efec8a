#include "player_name.h"

#include <unicode/uchar.h>

namespace tolvan::server {

namespace {

// Shows as nothing or changes how the text around it is shown, by its
// Unicode properties: controls, format characters (direction marks,
// overrides and isolates, joiners, invisible operators, signs that merge with
// what follows), line and paragraph separators, and every code point that
// text is to ignore by default (fillers, variation selectors, tags, and
// those not yet assigned).
bool hidden(char32_t c) {
  const auto point = static_cast<UChar32>(c);
  const auto kind = u_charType(point);
  return kind == U_CONTROL_CHAR || kind == U_FORMAT_CHAR || kind == U_LINE_SEPARATOR ||
         kind == U_PARAGRAPH_SEPARATOR || u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool pictograph(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC); }

// Emoji are built with the emoji-style selector after a pictograph and a
// zero-width joiner between two of them; there these hide nothing.
bool emojiGlue(const std::u32string& points, std::size_t i) {
  const char32_t before = i > 0 ? points[i - 1] : 0;
  if (points[i] == 0xFE0F) return pictograph(before);
  if (points[i] != 0x200D || i + 1 >= points.size() || !pictograph(points[i + 1])) return false;
  const bool selected = before == 0xFE0F && i > 1 && pictograph(points[i - 2]);
  return pictograph(before) || selected || u_hasBinaryProperty(static_cast<UChar32>(before), UCHAR_EMOJI_MODIFIER);
}

// Blank, or a mark that sits on the character before it: a name of these
// alone shows as nothing. The blank braille pattern is a symbol by its
// properties but shows as a space.
bool blankOrMark(char32_t c) {
  const auto point = static_cast<UChar32>(c);
  const auto kind = u_charType(point);
  return kind == U_SPACE_SEPARATOR || kind == U_NON_SPACING_MARK || kind == U_ENCLOSING_MARK ||
         u_isUWhiteSpace(point) || c == 0x2800;
}

// The code points of well-formed UTF-8, or nothing.
std::optional<std::u32string> codePoints(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

std::optional<std::string> cleanName(const std::string& name, std::size_t maxChars) {
  const std::size_t begin = name.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::nullopt;
  const std::string trimmed = name.substr(begin, name.find_last_not_of(" \t\r\n") - begin + 1);
  const auto points = codePoints(trimmed);
  if (!points || points->empty() || points->size() > maxChars) return std::nullopt;
  bool visible = false;
  for (std::size_t i = 0; i < points->size(); ++i) {
    const char32_t c = (*points)[i];
    if (hidden(c) && !emojiGlue(*points, i)) return std::nullopt;
    visible |= !blankOrMark(c) && !hidden(c);
  }
  if (!visible) return std::nullopt;
  return trimmed;
}

}  // namespace tolvan::server
