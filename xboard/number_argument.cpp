/*
 * Reads integers from command text without ever overflowing: digits are gathered as a negative
 * value, and a number out of range sticks at the nearest limit.
 */
#include "xboard/number_argument.h"

#include <algorithm>
#include <limits>

namespace varnik {

std::optional<std::int64_t> read_integer(std::string_view text, std::string_view* rest) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  // Accumulated as a negative number so that the most negative value fits.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Division rounds towards zero, so this is the exact limit. At -922337203685477580 a digit 8
    // still fits and gives the lowest value, while a 9 saturates. Later digits are still consumed,
    // so the rest starts after the whole number.
    if (value < (lowest + digit) / 10) saturated = true;
    if (!saturated) value = value * 10 - digit;
  }
  // A lone sign is no number, and `rest` is then left untouched.
  if (i == first_digit) return std::nullopt;
  if (rest != nullptr) *rest = text.substr(i);
  if (saturated) return negative ? lowest : std::numeric_limits<std::int64_t>::max();
  if (negative) return value;
  // The lowest value has no positive counterpart, so 9223372036854775808 reads as the maximum.
  return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::optional<std::int64_t> read_clamped(std::string_view text, std::int64_t low, std::int64_t high) {
  const auto value = read_integer(text);
  if (!value) return std::nullopt;
  // low must not exceed high.
  return std::clamp(*value, low, high);
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace varnik
