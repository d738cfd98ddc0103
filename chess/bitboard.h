#pragma once
// Squares, colours, piece kinds, 64-bit square sets and the attack tables.
#include <cstdint>

namespace varnik {

using bitboard = std::uint64_t;
using square = unsigned;  // 0..63, a1 = 0, h1 = 7, a8 = 56, h8 = 63

enum color : int { white = 0, black = 1 };
enum piece_type : int { no_piece = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };

constexpr color opposite(color c) { return static_cast<color>(1 - c); }
constexpr unsigned file_of(square sq) { return sq & 7; }
constexpr unsigned rank_of(square sq) { return sq >> 3; }
constexpr square make_square(unsigned file, unsigned rank) { return rank * 8 + file; }
constexpr bitboard square_bit(square sq) { return bitboard{1} << sq; }

// Board bytes: 0 empty, colour * 8 + piece type otherwise.
constexpr std::uint8_t board_byte(color c, piece_type kind) { return static_cast<std::uint8_t>(c * 8 + kind); }
constexpr piece_type kind_of(std::uint8_t byte) { return static_cast<piece_type>(byte & 7); }
constexpr bool is_black_byte(std::uint8_t byte) { return byte > 8; }

constexpr bitboard file_a = 0x0101010101010101ULL;
constexpr bitboard not_file_a = 0xfefefefefefefefeULL;
constexpr bitboard not_file_h = 0x7f7f7f7f7f7f7f7fULL;
constexpr bitboard rank_1 = 0xffULL;
constexpr bitboard rank_8 = 0xff00000000000000ULL;

unsigned popcount(bitboard x);
square bitscan(bitboard x);          // lowest set bit; x != 0
square bitscan_reverse(bitboard x);  // highest set bit; x != 0

}  // namespace varnik
