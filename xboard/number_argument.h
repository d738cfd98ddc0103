#pragma once
// Numbers in command arguments are read the way a formatted stream read does: leading blanks
// skipped, an optional sign, then digits up to the first character that does not fit.
#include <cstdint>
#include <optional>
#include <string_view>

namespace varnik {

// A blank, as a formatted stream read skips it.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The leading integer of `text`, saturated at the 64-bit range; nothing when `text` does not
// start with a number. `rest` (if given) receives the text after the digits.
std::optional<std::int64_t> read_integer(std::string_view text, std::string_view* rest = nullptr);

// The same, clamped to [low, high].
std::optional<std::int64_t> read_clamped(std::string_view text, std::int64_t low, std::int64_t high);

// The text without the blanks at either end.
std::string_view trim_blanks(std::string_view text);

}  // namespace varnik
