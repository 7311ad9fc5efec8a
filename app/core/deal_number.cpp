#include "core/deal_number.h"

namespace tolvan {

std::variant<std::uint32_t, DealNumberError> parseDealNumber(const QString& text) {
  const QString digits = text.trimmed();
  if (digits.isEmpty()) return DealNumberError::empty;
  for (QChar c : digits) {
    // Only the ASCII digits: other scripts' digits would read as numbers to Qt.
    if (c < QChar('0') || c > QChar('9')) return DealNumberError::notDigits;
  }
  // Leading zeros are harmless; anything past ten significant digits is too large.
  qsizetype first = 0;
  while (first + 1 < digits.size() && digits[first] == QChar('0')) ++first;
  const QString significant = digits.mid(first);
  if (significant.size() > 10) return DealNumberError::tooLarge;
  const qulonglong value = significant.toULongLong();
  if (value > kLargestDealNumber) return DealNumberError::tooLarge;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t dealNumberOf(std::int64_t seed) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seed)); }

}  // namespace tolvan
