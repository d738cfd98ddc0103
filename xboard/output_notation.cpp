/*
 * Writes Chess960 castling by the king's target file, 6 being the g-file, and other moves as
 * coordinates.
 */
#include "xboard/output_notation.h"

#include "chess/bitboard.h"
#include "chess/notation.h"

namespace varnik {

std::string move_to_output(bool chess960, const position& p, move m) {
  if (chess960 && is_castle(m)) return file_of(move_target(m)) == 6 ? "O-O" : "O-O-O";
  return move_to_coordinates(chess960, p, m);
}

}  // namespace varnik
