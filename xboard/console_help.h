#pragma once
// What a person at the terminal is told: the command list of "help", and how to have the
// move at once when the engine thinks without a clock.
#include <cstdint>
#include <ostream>
#include <string>

namespace varnik {

// What a person at the terminal waits for a move when no clock, fixed time or depth is set.
inline constexpr std::int64_t console_move_seconds = 5;

// "help": every command of the loop, one a line with what it does.
std::string console_help();

// The line for the first think that no clock bounds: how long it takes, and that "?" moves
// at once. Written once: `told` remembers it.
void tell_how_to_move_now(std::ostream& out, bool& told);

}  // namespace varnik
