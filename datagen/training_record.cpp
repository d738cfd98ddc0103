/*
 * Converts a position and its search result into a sample, packs samples into 32-byte records and
 * back, and prints them as text. A record stores no square numbers: the occupancy bits tell which
 * squares are filled, and the piece codes follow in ascending square order. Packing and unpacking
 * must therefore walk the squares in the same order and count pieces alike.
 */
#include "datagen/training_record.h"

#include <algorithm>
#include <sstream>

#include "platform/little_endian.h"

namespace varnik {

namespace {

constexpr unsigned occupancy_offset = 0;
constexpr unsigned pieces_offset = 8;
constexpr unsigned score_offset = 24;
constexpr unsigned result_offset = 26;
constexpr unsigned side_offset = 27;
constexpr unsigned fullmove_offset = 28;
constexpr unsigned halfmove_offset = 30;
constexpr unsigned max_pieces = 32;

// The record's piece code of a board byte and back: the kind counts from pawn = 0.
std::uint8_t piece_code(std::uint8_t board_byte) { return static_cast<std::uint8_t>(board_byte - 1); }
// The low three bits are the kind: code 13 (8 + 5) gives board byte 14, a black king, while kinds
// 6 and 7 stand for no piece and give 0.
std::uint8_t board_byte_of(std::uint8_t code) {
  return (code & 7) <= king - 1 ? static_cast<std::uint8_t>(code + 1) : 0;
}

void put_le(training_record& r, unsigned offset, std::uint64_t value, unsigned bytes) {
  write_little_endian(r.data() + offset, value, bytes);
}

std::uint64_t get_le(const training_record& r, unsigned offset, unsigned bytes) {
  return read_little_endian(r.data() + offset, bytes);
}

}  // namespace

training_sample sample_of(const position& p, int score, int result, int fullmove) {
  training_sample s;
  std::copy(std::begin(p.board), std::end(p.board), s.board.begin());
  // The range is symmetric, so that a stored score can be negated and still fit 16 bits.
  s.score = static_cast<std::int16_t>(std::clamp(score, -32767, 32767));
  s.result = static_cast<std::int8_t>(std::clamp(result, -1, 1));
  s.side_to_move = static_cast<color>(p.side_to_move);
  s.fullmove = static_cast<std::uint16_t>(std::clamp(fullmove, 1, 65535));
  s.halfmove_clock = static_cast<std::uint8_t>(std::clamp(p.halfmove_clock, 0, 255));
  return s;
}

training_record pack_record(const training_sample& s) {
  // Starts zeroed: the nibbles are filled by OR, and the unused ones and the reserved byte must
  // stay 0.
  training_record r{};
  std::uint64_t occupancy = 0;
  unsigned count = 0;
  for (square sq = 0; sq < 64; ++sq) {
    if (s.board[sq] == 0) continue;
    occupancy |= square_bit(sq);
    // The 16 piece bytes hold 32 codes; another one would run into the score at byte 24.
    if (count < max_pieces) {
      // Even counts use the low nibble and odd ones the high: the sixth piece (count 5) goes to
      // byte 10, shifted by 4.
      const unsigned shift = (count & 1) * 4;
      r[pieces_offset + count / 2] |= static_cast<std::uint8_t>(piece_code(s.board[sq]) << shift);
    }
    ++count;
  }
  put_le(r, occupancy_offset, occupancy, 8);
  // Through uint16_t, so that a negative score is not sign-extended to 64 bits: -2 is passed on as
  // 0xFFFE.
  put_le(r, score_offset, static_cast<std::uint16_t>(s.score), 2);
  r[result_offset] = static_cast<std::uint8_t>(s.result);
  r[side_offset] = static_cast<std::uint8_t>(s.side_to_move);
  put_le(r, fullmove_offset, s.fullmove, 2);
  r[halfmove_offset] = s.halfmove_clock;
  return r;
}

training_sample unpack_record(const training_record& r) {
  training_sample s;
  const std::uint64_t occupancy = get_le(r, occupancy_offset, 8);
  unsigned count = 0;
  for (square sq = 0; sq < 64 && count < max_pieces; ++sq) {
    if (!has_square(occupancy, sq)) continue;
    const std::uint8_t code = (r[pieces_offset + count / 2] >> ((count & 1) * 4)) & 15;
    s.board[sq] = board_byte_of(code);
    // Counted even when the code was invalid, so that the later pieces still find their own
    // nibbles.
    ++count;
  }
  s.score = static_cast<std::int16_t>(get_le(r, score_offset, 2));
  s.result = static_cast<std::int8_t>(r[result_offset]);
  s.side_to_move = r[side_offset] == 0 ? white : black;
  s.fullmove = static_cast<std::uint16_t>(get_le(r, fullmove_offset, 2));
  s.halfmove_clock = r[halfmove_offset];
  return s;
}

std::string sample_text(const training_sample& s) {
  static constexpr char letters[] = " PNBRQK";
  std::ostringstream out;
  // FEN starts at rank 8. Runs of empty squares become a number, written before the next piece or
  // at the rank's end: a lone white king on e1 gives "4K3".
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t byte = s.board[make_square(file, rank)];
      if (byte == 0) {
        ++empty;
        continue;
      }
      if (empty != 0) out << empty;
      empty = 0;
      const char letter = letters[kind_of(byte)];
      out << (is_black_byte(byte) ? static_cast<char>(letter - 'A' + 'a') : letter);
    }
    if (empty != 0) out << empty;
    if (rank != 0) out << '/';
  }
  // Castling rights and the en passant square are not part of a sample, hence the dashes. The
  // int{} keeps the 8-bit fields from being printed as characters.
  out << (s.side_to_move == white ? " w" : " b") << " - - " << int{s.halfmove_clock} << ' ' << s.fullmove << " score "
      << s.score << " result " << int{s.result};
  return out.str();
}

}  // namespace varnik
