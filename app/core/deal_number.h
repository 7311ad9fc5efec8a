// Deal numbers: a match's deals follow from its seed alone, and the deal
// generator reads only the seed's low 32 bits, so a number from 0 to
// 4294967295 names every match's deals. Friends who type the same number
// get the same deals and the same opponents.
#pragma once

#include <cstdint>
#include <variant>

#include <QString>

namespace tolvan {

inline constexpr std::uint32_t kLargestDealNumber = 4294967295u;

enum class DealNumberError { empty, notDigits, tooLarge };

// The number typed (spaces around it are dropped), or why it is not one.
std::variant<std::uint32_t, DealNumberError> parseDealNumber(const QString& text);
// The number of a match's deals.
std::uint32_t dealNumberOf(std::int64_t seed);

}  // namespace tolvan
