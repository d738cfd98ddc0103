/*
 * Draws a position as a text diagram from the byte board, rank 8 at the top and file A at the
 * left, inside a frame with file letters below.
 */
#include "chess/board_display.h"

#include <unistd.h>

namespace varnik {

std::string square_to_string(const position& p, square sq) {
  const std::uint8_t byte = p.board[sq];
  if (byte == 0) return ".";
  // The leading space stands at index 0, so a kind indexes its own letter: knight is 2 and gives
  // 'n'.
  const char letter = " pnbrqk"[kind_of(byte)];
  if (is_black_byte(byte)) return std::string(1, letter);
  const char upper = static_cast<char>(letter - 'a' + 'A');
  // Bold only for a person at a terminal; GUIs and pipes get plain letters.
  if (isatty(0)) return std::string("\x1b[1m") + upper + "\x1b[0m";
  return std::string(1, upper);
}

std::string board_to_string(const position& p) {
  std::string text = " +-----------------+\n";
  for (int rank = 7; rank >= 0; --rank) {
    text += static_cast<char>('1' + rank);
    text += "| ";
    for (unsigned file = 0; file < 8; ++file) {
      text += square_to_string(p, make_square(file, static_cast<unsigned>(rank)));
      text += ' ';
    }
    text += "|\n";
  }
  text += " +-----------------+\n";
  text += "   A B C D E F G H \n";
  return text;
}

}  // namespace varnik
