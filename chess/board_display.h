#pragma once
// The text diagram of the console command "board".
#include <string>

#include "chess/bitboard.h"
#include "chess/position.h"

namespace varnik {

// One square's symbol: "p".."k" for black, "P".."K" for white (bold when standard input is a
// terminal), "." for an empty square.
std::string square_to_string(const position& p, square sq);

std::string board_to_string(const position& p);

}  // namespace varnik
