#pragma once
// One training sample as the data generator stores it: 32 bytes, little-endian.
//   0-7    occupancy (bit i = square i, a1 = 0, h8 = 63)
//   8-23   a 4-bit code per occupied square in increasing square order, the first in the low
//          nibble of byte 8: colour * 8 + kind (pawn 0 .. king 5); unused nibbles 0
//   24-25  the search's score in centipawns, from the side to move (i16)
//   26     the game's result from the side to move: 1 win, 0 draw, -1 loss (i8)
//   27     side to move, 0 white 1 black
//   28-29  full-move number (u16)
//   30     half-move clock
//   31     reserved, 0
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "chess/bitboard.h"
#include "chess/position.h"

namespace varnik {

constexpr std::size_t training_record_size = 32;
using training_record = std::array<std::uint8_t, training_record_size>;

// What a record holds, unpacked; the board uses the position's board bytes (0 empty, colour * 8
// + piece type), so that a sample compares directly with the position it came from.
struct training_sample {
  std::array<std::uint8_t, 64> board{};
  std::int16_t score = 0;
  std::int8_t result = 0;
  color side_to_move = white;
  std::uint16_t fullmove = 1;
  std::uint8_t halfmove_clock = 0;

  friend bool operator==(const training_sample&, const training_sample&) = default;
};

// The sample of p with the search's score and the game's result, both from the side to move.
training_sample sample_of(const position& p, int score, int result, int fullmove);

training_record pack_record(const training_sample& sample);
// A piece code outside the kinds reads as an empty square.
training_sample unpack_record(const training_record& record);

// "FEN-board side - - halfmove fullmove score S result R", for people reading a data file.
std::string sample_text(const training_sample& sample);

}  // namespace varnik
