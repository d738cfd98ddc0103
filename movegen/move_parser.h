#pragma once
// Reading a move typed by a person or sent by a GUI: SAN, coordinate and long forms, checked
// against the legal moves of the position.
#include <string>
#include <string_view>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// Accepts SAN, coordinate and long forms and castling onto the own rook. On failure returns false
// with one of "Error (unknown command)", "Illegal move (not valid)",
// "Illegal move (not valid, expecting a promotion)", "Illegal move (ambigious)" in `error`.
bool parse_move(const position& p, std::string_view text, move& m, std::string& error);

}  // namespace varnik
