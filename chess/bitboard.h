#pragma once
// Squares, colours, piece kinds and 64-bit square sets with their bit operations.
#include <array>
#include <cstdint>

namespace varnik {

using bitboard = std::uint64_t;
using square = unsigned;  // 0..63, a1 = 0, h1 = 7, a8 = 56, h8 = 63

enum color : int { white = 0, black = 1 };
enum piece_type : int { no_piece = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };

// Index of the union of all pieces of a colour, and of the squares its pawns attack,
// in the per-colour bitboard arrays of a position.
constexpr int all_pieces = 0;
constexpr int pawn_control = 7;

constexpr color opposite(color c) { return static_cast<color>(1 - c); }
constexpr unsigned file_of(square sq) { return sq & 7; }
constexpr unsigned rank_of(square sq) { return sq >> 3; }
constexpr square make_square(unsigned file, unsigned rank) { return rank * 8 + file; }
constexpr bitboard square_bit(square sq) { return bitboard{1} << sq; }
constexpr bool has_square(bitboard set, square sq) { return (set >> sq) & 1; }
constexpr bitboard remove_lowest(bitboard x) { return x & (x - 1); }

// Board bytes: 0 empty, colour * 8 + piece type otherwise.
constexpr std::uint8_t board_byte(color c, piece_type kind) { return static_cast<std::uint8_t>(c * 8 + kind); }
constexpr piece_type kind_of(std::uint8_t byte) { return static_cast<piece_type>(byte & 7); }
constexpr bool is_black_byte(std::uint8_t byte) { return byte > 8; }
constexpr color color_of_byte(std::uint8_t byte) { return byte > 8 ? black : white; }

constexpr bitboard file_a = 0x0101010101010101ULL;
constexpr bitboard not_file_a = 0xfefefefefefefefeULL;
constexpr bitboard not_file_h = 0x7f7f7f7f7f7f7f7fULL;
constexpr bitboard rank_1 = 0xffULL;
constexpr bitboard rank_8 = 0xff00000000000000ULL;
constexpr bitboard all_squares = ~bitboard{0};
constexpr bitboard light_squares = 0x55AA55AA55AA55AAULL;

// Set shifts, one step in a direction; bits that would wrap around a board edge are dropped.
constexpr bitboard shift_up(bitboard b) { return b << 8; }
constexpr bitboard shift_down(bitboard b) { return b >> 8; }
constexpr bitboard shift_up_left(bitboard b) { return (b & not_file_a) << 7; }
constexpr bitboard shift_up_right(bitboard b) { return (b & not_file_h) << 9; }
constexpr bitboard shift_down_left(bitboard b) { return (b & not_file_a) >> 9; }
constexpr bitboard shift_down_right(bitboard b) { return (b & not_file_h) >> 7; }

// Squares attacked by a set of pawns of one colour.
constexpr bitboard pawn_attack_set(color c, bitboard pawns) {
  return c == white ? shift_up_left(pawns) | shift_up_right(pawns) : shift_down_left(pawns) | shift_down_right(pawns);
}

// Bit counting without a hardware instruction (the 32-bit ARM build).
constexpr unsigned popcount_swar(bitboard x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
}

namespace detail {
// De Bruijn sequence scans, used where the build does not rely on the bit-scan instructions.
constexpr bitboard debruijn = 0x03f79d71b4cb0a89ULL;
// Both scans reduce the set to the mask of bits 0..i, whose product with the constant has
// a distinct top six bits for every i.
constexpr std::array<unsigned char, 64> make_debruijn_index() {
  std::array<unsigned char, 64> index{};
  for (unsigned i = 0; i < 64; ++i) {
    const bitboard low_mask = i == 63 ? all_squares : (bitboard{2} << i) - 1;
    index[(low_mask * debruijn) >> 58] = static_cast<unsigned char>(i);
  }
  return index;
}
inline constexpr std::array<unsigned char, 64> debruijn_index = make_debruijn_index();

constexpr square bitscan_portable(bitboard x) { return debruijn_index[((x ^ (x - 1)) * debruijn) >> 58]; }

constexpr square bitscan_reverse_portable(bitboard x) {
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  x |= x >> 32;
  return debruijn_index[(x * debruijn) >> 58];
}
}  // namespace detail

inline unsigned popcount(bitboard x) {
#if defined(VARNIK_USE_POPCNT)
  return static_cast<unsigned>(__builtin_popcountll(x));
#else
  return popcount_swar(x);
#endif
}

// Lowest set square; x must not be empty.
inline square bitscan(bitboard x) {
#if defined(VARNIK_USE_POPCNT)
  return static_cast<square>(__builtin_ctzll(x));
#else
  return detail::bitscan_portable(x);
#endif
}

// Highest set square; x must not be empty.
inline square bitscan_reverse(bitboard x) {
#if defined(VARNIK_USE_POPCNT)
  return static_cast<square>(63 - __builtin_clzll(x));
#else
  return detail::bitscan_reverse_portable(x);
#endif
}

}  // namespace varnik
