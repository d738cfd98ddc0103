#pragma once
// Moves written as text: SAN as far as the board shows it, the long form with both squares,
// coordinates (movegen/move_parser reads all of them back; movegen/san.h writes whole SAN). Every
// function takes the position before the move.
#include <string>
#include <string_view>

#include "chess/bitboard.h"
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// Standard algebraic notation without its check or mate sign; the empty move gives "". rivals:
// the squares of the mover's other pieces of its kind that can legally move to its target; the
// source is told apart from them by its file, else its rank, else both.
std::string san_without_check(const position& p, move m, bitboard rivals);

// "Ng1-f3", "e5xd6", "e7-e8=Q", "O-O"; padded: always 8 characters ("   O-O  ", " e2-e4  ").
std::string move_to_long(const position& p, move m, bool padded);

// "e2e4", "e7e8q"; in Chess960 castling is written as the king moving onto its rook.
std::string move_to_coordinates(bool chess960, const position& p, move m);

}  // namespace varnik
