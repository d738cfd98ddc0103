#pragma once
// Principal variations read from the transposition table, and written back into it.
#include <cstdint>

#include "chess/move.h"

namespace varnik {

struct position;
class transposition_table;
class node_statistics;

// line[0] = first_move, then the table's move of each following position while it is legal
// there, at most max_length moves in all; the line is ended by a 0 move, so `line` needs room
// for max_length + 1 moves. Returns the length. The lookups count in `counts`.
unsigned get_pv(const transposition_table& tt, node_statistics& counts, const position& after_first, move first_move,
                move* line, unsigned max_length);

// Writes a line (ended by 0, starting with the move that led to after_first) back into the
// table so that every position along it holds the line's move.
void put_pv(transposition_table& tt, node_statistics& counts, const position& after_first, const move* line,
            std::uint8_t age);

}  // namespace varnik
