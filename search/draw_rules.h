#pragma once
// The draws the rules impose whatever is played on: the fifty-move rule and material too bare
// to mate with. The search scores them, and reported lines end at them.
#include <algorithm>

#include "chess/piece_values.h"
#include "chess/position.h"

namespace varnik {

constexpr int fifty_move_plies = 100;  // the half-move clock that ends the game

// The front-ends count the positions since the last capture or pawn move and end a game by the
// rule only well past it, leaving the claim to the GUI and the opponent, which keep the rule
// themselves: XBoard's draw line once more than xboard_draw_line_positions are on the record,
// self-play (which has no GUI to claim) one ply later.
constexpr unsigned xboard_draw_line_positions = fifty_move_plies + 9;
constexpr unsigned self_play_draw_positions = xboard_draw_line_positions + 1;

inline bool fifty_moves_passed(const position& p) { return p.halfmove_clock >= fifty_move_plies; }

// No pawns and at most one minor piece on the board: nobody can mate.
inline bool bare_material(const position& p) {
  if ((p.bitboards[white][pawn] | p.bitboards[black][pawn]) != 0) return false;
  const int minor = std::max(piece_values[knight].eg, piece_values[bishop].eg);
  return p.material[white].eg + p.material[black].eg <= minor;
}

}  // namespace varnik
