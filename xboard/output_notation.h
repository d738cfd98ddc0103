#pragma once
// How the XBoard front-end writes moves ("move ", "Hint: ", "moves long").
#include <string>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// Coordinates ("e2e4", "e7e8q"); in Chess960 castling is "O-O" (king to the g-file) or "O-O-O".
// No line end.
std::string move_to_output(bool chess960, const position& p, move m);

}  // namespace varnik
