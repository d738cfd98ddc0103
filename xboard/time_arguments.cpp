/*
 * Parses the arguments of the clock commands into durations, using integer arithmetic in
 * microseconds throughout. The text is first split into an exact number of words, then each word
 * is read as a decimal amount in its own unit, a minute, a second or a plain count. A word that is
 * not wholly a number makes the entire argument fail, while amounts too large are capped.
 */
#include "xboard/time_arguments.h"

#include <algorithm>
#include <array>

#include "xboard/number_argument.h"

namespace varnik {

namespace {

constexpr std::int64_t us_per_second = duration::ticks_per_second;
constexpr std::int64_t us_per_minute = 60 * us_per_second;
constexpr std::int64_t longest_time_us = longest_fixed_time_s * us_per_second;
// Fraction digits beyond the microsecond of a second say nothing to a clock.
constexpr int fraction_digits_kept = 6;

// The first `count` blank-separated words, nothing when there are more or fewer.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> split_words(std::string_view text) {
  std::array<std::string_view, count> words;
  std::size_t found = 0;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) break;
    // A further word beyond the expected count rejects the text, and this test also keeps the
    // write below inside the array.
    if (found == count) return std::nullopt;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    words[found++] = text.substr(start, i - start);
  }
  if (found != count) return std::nullopt;
  return words;
}

// A whole word "[+-]digits[.digits]" in units of `unit` microseconds, as microseconds; negative
// reads as 0, large values stop at longest_time_us. whole_only: no fraction allowed.
std::optional<std::int64_t> read_amount(std::string_view word, std::int64_t unit, bool whole_only = false) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  // One unit above the cap is enough to tell that the amount is too large. Holding the value there
  // keeps both the multiplication by ten and the later one by the unit within 64 bits, however
  // many digits follow.
  const std::int64_t most_whole = longest_time_us / unit + 1;
  std::int64_t whole = 0;
  int digits = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, ++digits)
    whole = std::min(most_whole, whole * 10 + (word[i] - '0'));
  std::int64_t fraction = 0;
  std::int64_t scale = 1;
  if (i < word.size() && word[i] == '.' && !whole_only) {
    ++i;
    for (int kept = 0; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i, ++digits) {
      // Surplus digits are passed over but still consumed, so a long fraction is shortened and not
      // refused.
      if (kept == fraction_digits_kept) continue;
      ++kept;
      fraction = fraction * 10 + (word[i] - '0');
      scale *= 10;
    }
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" are numbers and "."
  // is not. Anything left over in the word refuses it.
  if (digits == 0 || i != word.size()) return std::nullopt;
  // Comes after the check above, so a malformed negative word is still refused.
  if (negative) return 0;
  // "0.5" in minutes has fraction 5 and scale 10, so 5 * 60000000 / 10 gives 30000000
  // microseconds, half a minute.
  return std::min(longest_time_us, whole * unit + fraction * unit / scale);
}

// BASE: minutes, or minutes and seconds around a colon.
std::optional<std::int64_t> read_base(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) return read_amount(word, us_per_minute);
  // Minutes before a colon must be whole: "1:30.5" gives 60000000 + 30500000 microseconds, while
  // "1.5:30" is refused. An empty half holds no digits and is refused too.
  const auto minutes = read_amount(word.substr(0, colon), us_per_minute, true);
  const auto seconds = read_amount(word.substr(colon + 1), us_per_second);
  if (!minutes || !seconds) return std::nullopt;
  // Each half is capped alone, so the sum needs its own cap.
  return std::min(longest_time_us, *minutes + *seconds);
}

}  // namespace

std::optional<level_setting> read_level(std::string_view args) {
  const auto words = split_words<3>(args);
  if (!words) return std::nullopt;
  // A unit of 1 makes the same reader return a plain count. It is never negative, which keeps the
  // cast to unsigned below exact.
  const auto moves = read_amount((*words)[0], 1, true);
  const auto base = read_base((*words)[1]);
  const auto increment = read_amount((*words)[2], us_per_second);
  if (!moves || !base || !increment) return std::nullopt;
  return level_setting{static_cast<std::uint64_t>(*moves), duration::microseconds(*base),
                       duration::microseconds(*increment)};
}

std::optional<duration> read_move_time(std::string_view args) {
  const auto words = split_words<1>(args);
  if (!words) return std::nullopt;
  const auto time = read_amount((*words)[0], us_per_second);
  if (!time) return std::nullopt;
  // Zero also covers negative input and fractions with nothing in their first six digits, such as
  // "0.0000001".
  if (*time == 0) return duration::seconds(1);
  // "0.0005" is 500 microseconds and is raised to 1000.
  return duration::microseconds(std::max<std::int64_t>(*time, 1000));
}

}  // namespace varnik
