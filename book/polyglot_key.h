#pragma once
// Keys and moves of the Polyglot book format. A Polyglot key is the XOR of entries of a table
// of 781 random 64-bit numbers: 768 for (piece, square), 4 for castling rights, 8 for the
// en-passant file and 1 for white to move. The standard table is built in; another one can be
// read from a text file of 781 hexadecimal numbers in that order.
#include <cstdint>
#include <string>
#include <string_view>

#include "book/polyglot_key_table.h"
#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

// The start position's key with the standard table.
constexpr std::uint64_t polyglot_standard_start_key = 0x463b96181691fc9cULL;

// Words separated by blanks, commas or braces; "0x" prefixes and "U"/"L" suffixes are allowed,
// so that a C array can be pasted; "#" and "//" start comments. Exactly 781 numbers.
bool parse_polyglot_key_table(std::string_view text, polyglot_key_table& table, std::string& error);
bool read_polyglot_key_table(const std::string& path, polyglot_key_table& table, std::string& error);

std::uint64_t polyglot_key(const polyglot_key_table& table, const position& p);

// Polyglot move: to file 0-2, to rank 3-5, from file 6-8, from rank 9-11, promotion 12-14
// (1 knight .. 4 queen); castling is written as the king taking its own rook.
// The legal move of p that the Polyglot move stands for; no_move when there is none.
move polyglot_to_move(const position& p, std::uint16_t polyglot_move);
// The Polyglot form of a legal move of p.
std::uint16_t move_to_polyglot(const position& p, move m);

}  // namespace varnik
