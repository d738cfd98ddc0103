/*
 * Pins down how a leading integer is read from command text. Leading spaces and a sign are
 * accepted, reading stops at the first character that is not a digit, and a number too large for
 * 64 bits saturates at the limit. The clamping reader moves a number into its range but still
 * refuses text that is none.
 */
#include "xboard/number_argument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace varnik {
namespace {

struct number_case {
  const char* text;
  std::optional<std::int64_t> value;
  const char* rest;
};

TEST(NumberArgument, ReadsLikeAFormattedStreamRead) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  // A sign must touch its digits, so " - 3" is no number.
  const number_case cases[] = {
      {"42", 42, ""},
      {"   17 rest", 17, " rest"},
      {"-5", -5, ""},
      {"+8x", 8, "x"},
      {"12abc", 12, "abc"},
      {"2:30", 2, ":30"},
      {"abc", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"-", std::nullopt, ""},
      {" - 3", std::nullopt, ""},
      {"99999999999999999999999", most, ""},
      {"-99999999999999999999999", least, ""},
      {"9223372036854775807", most, ""},
      {"-9223372036854775808", least, ""},
  };
  for (const auto& c : cases) {
    std::string_view rest = "untouched";
    const auto value = read_integer(c.text, &rest);
    EXPECT_EQ(value, c.value) << c.text;
    // The remainder is compared after a successful read alone; for refused text the table makes no
    // promise about it.
    if (c.value) {
      EXPECT_EQ(rest, c.rest) << c.text;
    }
  }
}

TEST(NumberArgument, ClampsIntoTheRange) {
  EXPECT_EQ(read_clamped("100", 1, 60), 60);
  EXPECT_EQ(read_clamped("0", 1, 60), 1);
  EXPECT_EQ(read_clamped("-7", 1, 60), 1);
  EXPECT_EQ(read_clamped("30", 1, 60), 30);
  // Text without a number gives no value instead of the lower bound, so a caller can tell a bad
  // argument from a small one.
  EXPECT_EQ(read_clamped("x30", 1, 60), std::nullopt);
}

}  // namespace
}  // namespace varnik
