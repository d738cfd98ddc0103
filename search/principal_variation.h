#pragma once
// Principal variations read from the transposition table, and written back into it.
#include <cstdint>

#include "chess/move.h"

namespace varnik {

struct position;
class seen_positions;
class transposition_table;
class node_statistics;

// line[0] = first_move, then the table's move of each following position while it is legal
// there, at most max_length moves in all; the line is ended by a 0 move, so `line` needs room
// for max_length + 1 moves. Returns the length. The lookups count in `counts`.
unsigned get_pv(const transposition_table& tt, node_statistics& counts, const position& after_first, move first_move,
                move* line, unsigned max_length);

// Writes a line (ended by 0, starting with the move that led to after_first) back into the
// table so that every position along its first max_length moves holds the line's move.
void put_pv(transposition_table& tt, node_statistics& counts, const position& after_first, const move* line,
            unsigned max_length, std::uint8_t age);

// Ends a line played from root after its first move that draws by rule: the fifty-move limit,
// bare material, or a position on the board for the third time, counting the game's positions
// since its last capture or pawn move (game_seen, which ends with root). A game ends there, so
// nothing after it belongs to the line.
void end_line_at_draw(const position& root, const seen_positions& game_seen, move* line);

}  // namespace varnik
