/*
 * Turns a move into text; Chess960 castling is named by the king's target file, where 6 is the
 * g-file.
 */
#include "xboard/output_notation.h"

#include "chess/bitboard.h"
#include "chess/notation.h"
#include "shell/config.h"

namespace varnik {

std::string move_to_output(const config& conf, const position& p, move m) {
  if (conf.chess960 && is_castle(m)) return file_of(move_target(m)) == 6 ? "O-O" : "O-O-O";
  return move_to_coordinates(conf.chess960, p, m);
}

}  // namespace varnik
