#pragma once
// Check and pin lines of the side to move, computed once per position and shared by every generator.
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/position.h"

namespace varnik {

// Bytes 0..63: 0, or 0x80 | a when the square lies on the line from enemy piece a to our king
// (a's own square included) and a either checks along it or pins exactly one of our pieces.
// Byte 64 (and the king's own square): 0 = not in check, 0x80 | a = checked by the piece on a,
// 0xC0 = double check.
struct check_map {
  static constexpr std::uint8_t line_flag = 0x80;
  static constexpr std::uint8_t double_check_flag = 0x40;
  static constexpr unsigned check_index = 64;

  std::uint8_t squares[65];
  // Our pieces that are pinned (their square bytes are non-zero), kept beside the map so that the
  // generators test a whole piece set at once.
  bitboard pinned;

  constexpr std::uint8_t operator[](unsigned index) const { return squares[index]; }
  constexpr std::uint8_t check_state() const { return squares[check_index]; }
  constexpr bool in_check() const { return squares[check_index] != 0; }
  constexpr bool in_double_check() const { return (squares[check_index] & double_check_flag) != 0; }
};

check_map calculate_check_map(const position& p);

}  // namespace varnik
