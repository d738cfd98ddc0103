#pragma once
// The arguments of the clock commands as CECP writes them: "level MPS BASE INC" and "st TIME",
// whose times may carry a decimal fraction.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/duration.h"

namespace varnik {

// Bounds that keep clock arithmetic far from overflow.
constexpr std::int64_t longest_clock_cs = 100LL * 365 * 24 * 3600 * 100;  // a century
constexpr std::int64_t longest_fixed_time_s = 100LL * 365 * 24 * 3600;

struct level_setting {
  std::uint64_t moves_per_control = 0;  // 0: the whole game
  duration base;
  duration increment;
};

// "MPS BASE INC": MPS a whole number of moves; BASE minutes ("5", "0.5") or minutes and seconds
// ("0:10", "1:30.5"); INC seconds ("12", "0.1"). Negative numbers read as 0, every time at most
// longest_fixed_time_s. Nothing unless the text is exactly these three numbers.
std::optional<level_setting> read_level(std::string_view args);

// "st TIME": seconds, a fraction allowed, at most longest_fixed_time_s; zero or less reads as one
// second, anything above it as at least a millisecond. Nothing when it is no number.
std::optional<duration> read_move_time(std::string_view args);

}  // namespace varnik
