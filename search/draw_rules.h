#pragma once
// The draws the rules impose whatever is played on: the fifty-move rule and material too bare
// to mate with. The search scores them, and reported lines end at them.
#include <algorithm>

#include "chess/piece_values.h"
#include "chess/position.h"

namespace varnik {

constexpr int fifty_move_plies = 100;  // the half-move clock that ends the game

inline bool fifty_moves_passed(const position& p) { return p.halfmove_clock >= fifty_move_plies; }

// No pawns and at most one minor piece on the board: nobody can mate.
inline bool bare_material(const position& p) {
  if ((p.bitboards[white][pawn] | p.bitboards[black][pawn]) != 0) return false;
  const int minor = std::max(piece_values[knight].eg, piece_values[bishop].eg);
  return p.material[white].eg + p.material[black].eg <= minor;
}

}  // namespace varnik
