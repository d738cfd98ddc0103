#pragma once
// Moves as text: SAN, the long form with both squares, coordinates; and the parser for all of them.
// Every function takes the position before the move.
#include <string>
#include <string_view>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

struct config;

// Standard algebraic notation without check or mate suffix; the empty move gives "".
std::string move_to_san(const position& p, move m);

// "Ng1-f3", "e5xd6", "e7-e8=Q", "O-O"; padded: always 8 characters ("   O-O  ", " e2-e4  ").
std::string move_to_long(const position& p, move m, bool padded);

// "e2e4", "e7e8q"; with conf.chess960 castling is written as the king moving onto its rook.
std::string move_to_coordinates(const config& conf, const position& p, move m);
std::string move_to_coordinates(bool chess960, const position& p, move m);

// Accepts SAN, coordinate and long forms and castling onto the own rook. On failure returns false
// with one of "Error (unknown command)", "Illegal move (not valid)",
// "Illegal move (not valid, expecting a promotion)", "Illegal move (ambigious)" in `error`.
bool parse_move(const position& p, std::string_view text, move& m, std::string& error);

// Whether the exact 16-bit move is among the generated legal moves.
bool is_legal_by_generation(const position& p, move m);

}  // namespace varnik
