/*
 * Sorts the command's words into option values and flags, then hands them out as text, integers or
 * integer lists. The constructor checks the shape of the whole line first, so the getters have
 * only an absent option or an unreadable value left to report. integer and integers both read
 * through text and parseInteger, and each mistake found here is thrown as a UsageError.
 */
#include "args.h"

namespace tolvan::cli {

Args::Args(const std::vector<std::string>& words, const std::set<std::string>& valued,
           const std::set<std::string>& flags) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (valued.count(w)) {
      if (i + 1 >= words.size()) throw UsageError(w + " needs a value");
      if (_values.count(w)) throw UsageError(w + " given twice");
      // The increment steps over the value, so it is not matched as an option itself: in --seed -5
      // the word -5 is stored as it stands.
      _values[w] = words[++i];
    } else if (flags.count(w)) {
      _flags.insert(w);
    } else {
      throw UsageError("unknown argument " + w);
    }
  }
}

std::string Args::text(const std::string& name) const {
  const auto it = _values.find(name);
  if (it == _values.end()) throw UsageError(name + " is required");
  return it->second;
}

std::int64_t parseInteger(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) throw UsageError("not an integer: " + text);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw UsageError("not an integer: " + text);
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // Negating in unsigned arithmetic wraps instead of overflowing: 5 becomes 2^64 - 5, which the
  // cast turns into -5.
  if (negative) value = ~value + 1;
  return static_cast<std::int64_t>(value);
}

std::int64_t Args::integer(const std::string& name) const { return parseInteger(text(name)); }

std::int64_t Args::integer(const std::string& name, std::int64_t fallback) const {
  return has(name) ? integer(name) : fallback;
}

std::vector<int> Args::integers(const std::string& name) const {
  const std::string all = text(name);
  std::vector<int> out;
  if (all.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = all.find(',', start);
    const std::string part = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // At most nine characters keep a part within int, 999999999 being the largest. The empty test
    // refuses 1,,2 and a trailing comma.
    if (part.empty() || part.size() > 9) throw UsageError("bad list: " + all);
    out.push_back(static_cast<int>(parseInteger(part)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace tolvan::cli
