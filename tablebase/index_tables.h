#pragma once
// The fixed numberings a table's index is built from: where the first pieces may stand once the
// board's symmetries are used up, pawn orders and binomial coefficients. Computed at compile time
// from their definitions.
#include <array>
#include <cstdint>

#include "chess/bitboard.h"

namespace varnik::tb {

// Sign of rank - file: 0 on the a1-h8 diagonal, -1 below it (the b1-h1 side), 1 above.
constexpr int side_of_diagonal(square sq) {
  const int difference = static_cast<int>(rank_of(sq)) - static_cast<int>(file_of(sq));
  return (difference > 0) - (difference < 0);
}

// The square reflected in the a1-h8 diagonal.
constexpr square transposed(square sq) { return make_square(rank_of(sq), file_of(sq)); }

constexpr std::uint64_t choose(int n, int k) {
  if (k < 0 || n < k) return 0;
  std::uint64_t result = 1;
  for (int i = 1; i <= k; ++i) result = result * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
  return result;
}

namespace detail {

constexpr bool in_triangle(square sq) { return file_of(sq) <= 3 && rank_of(sq) <= file_of(sq); }

// Triangle a1-d1-d4: its six squares off the diagonal by square (b1, c1, d1, c2, d2, d3) are
// 0..5, its four on the diagonal (a1, b2, c3, d4) 6..9; every other square takes the number of
// the triangle square it maps to.
constexpr std::array<std::uint8_t, 64> make_triangle() {
  std::array<std::uint8_t, 64> numbers{};
  int off = 0;
  int on = 6;
  std::array<std::uint8_t, 64> own{};
  for (square sq = 0; sq < 64; ++sq) {
    if (!in_triangle(sq)) continue;
    own[sq] = static_cast<std::uint8_t>(side_of_diagonal(sq) == 0 ? on++ : off++);
  }
  for (square sq = 0; sq < 64; ++sq) {
    unsigned file = file_of(sq) < 4 ? file_of(sq) : 7 - file_of(sq);
    unsigned rank = rank_of(sq) < 4 ? rank_of(sq) : 7 - rank_of(sq);
    if (rank > file) {
      const unsigned swap = rank;
      rank = file;
      file = swap;
    }
    numbers[sq] = own[make_square(file, rank)];
  }
  return numbers;
}

// Below the diagonal (file > rank) the squares by square are 0..27, above it each takes its
// reflection's number, and the diagonal squares are 28..35.
constexpr std::array<std::uint8_t, 64> make_lower() {
  std::array<std::uint8_t, 64> numbers{};
  int next = 0;
  for (square sq = 0; sq < 64; ++sq)
    if (side_of_diagonal(sq) < 0) numbers[sq] = static_cast<std::uint8_t>(next++);
  for (square sq = 0; sq < 64; ++sq) {
    if (side_of_diagonal(sq) > 0) numbers[sq] = numbers[transposed(sq)];
    if (side_of_diagonal(sq) == 0) numbers[sq] = static_cast<std::uint8_t>(28 + rank_of(sq));
  }
  return numbers;
}

// The a1-h8 diagonal counted from a1: 0..7.
constexpr std::array<std::uint8_t, 64> make_diagonal() {
  std::array<std::uint8_t, 64> numbers{};
  for (square sq = 0; sq < 64; ++sq)
    if (side_of_diagonal(sq) == 0) numbers[sq] = static_cast<std::uint8_t>(rank_of(sq));
  return numbers;
}

constexpr bool touching(square a, square b) {
  const int files = static_cast<int>(file_of(a)) - static_cast<int>(file_of(b));
  const int ranks = static_cast<int>(rank_of(a)) - static_cast<int>(rank_of(b));
  return files >= -1 && files <= 1 && ranks >= -1 && ranks <= 1;
}

// The 462 placements of two kings (first king in the triangle), -1 for none. First the first
// king off the diagonal with the second anywhere apart from it; then the first king on the
// diagonal with the second below the diagonal; last both kings on the diagonal.
constexpr std::array<std::array<std::int16_t, 64>, 10> make_king_pairs() {
  std::array<std::array<std::int16_t, 64>, 10> numbers{};
  for (auto& row : numbers)
    for (auto& number : row) number = -1;
  std::array<square, 10> first{};
  const auto triangle = make_triangle();
  for (square sq = 0; sq < 64; ++sq)
    if (in_triangle(sq)) first[triangle[sq]] = sq;
  int next = 0;
  for (int t = 0; t < 6; ++t)
    for (square sq = 0; sq < 64; ++sq)
      if (!touching(first[t], sq)) numbers[t][sq] = static_cast<std::int16_t>(next++);
  for (int t = 6; t < 10; ++t)
    for (square sq = 0; sq < 64; ++sq)
      if (side_of_diagonal(sq) < 0 && !touching(first[t], sq)) numbers[t][sq] = static_cast<std::int16_t>(next++);
  for (int t = 6; t < 10; ++t)
    for (square sq = 0; sq < 64; ++sq)
      if (side_of_diagonal(sq) == 0 && !touching(first[t], sq)) numbers[t][sq] = static_cast<std::int16_t>(next++);
  return numbers;
}

// Pawn squares (ranks 2 to 7) of files a-d, file by file from rank 2 up: 0..23; files e-h
// mirror them.
constexpr std::array<std::uint8_t, 64> make_pawn_file_order() {
  std::array<std::uint8_t, 64> numbers{};
  for (square sq = 8; sq < 56; ++sq) {
    const unsigned file = file_of(sq) < 4 ? file_of(sq) : 7 - file_of(sq);
    numbers[sq] = static_cast<std::uint8_t>(file * 6 + rank_of(sq) - 1);
  }
  return numbers;
}

// The 48 pawn squares ranked from the centre files outward, from rank 7 down within a file pair,
// the d-file side one after the e-file side: e7 = 0, d7 = 1, e6 = 2, ..., a2 = 47.
constexpr std::array<std::uint8_t, 64> make_pawn_twist() {
  std::array<std::uint8_t, 64> numbers{};
  for (square sq = 8; sq < 56; ++sq) {
    const unsigned file = file_of(sq);
    const unsigned ring = file >= 4 ? file - 4 : 3 - file;
    numbers[sq] = static_cast<std::uint8_t>(12 * ring + 2 * (6 - rank_of(sq)) + (file < 4 ? 1 : 0));
  }
  return numbers;
}

}  // namespace detail

inline constexpr auto triangle = detail::make_triangle();
inline constexpr auto lower = detail::make_lower();
inline constexpr auto diagonal = detail::make_diagonal();
inline constexpr auto king_pairs = detail::make_king_pairs();
inline constexpr auto pawn_file_order = detail::make_pawn_file_order();
inline constexpr auto pawn_twist = detail::make_pawn_twist();

// Placements of the three leading pieces, and of the two kings.
constexpr std::uint64_t three_piece_placements = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + 4 * 7 * 6;
constexpr std::uint64_t king_pair_placements = 462;

// Up to 5 pawns of a colour may lead (seven pieces: two kings and five pawns).
constexpr int max_leading_pawns = 5;

namespace detail {

struct pawn_numbering {
  // [leading pawns - 1][pawn file order of the first]: the placements before it in its file.
  std::array<std::array<std::uint64_t, 24>, max_leading_pawns> first{};
  // [leading pawns - 1][file a..d]: all placements with the first pawn on that file.
  std::array<std::array<std::uint64_t, 4>, max_leading_pawns> per_file{};
};

// The first leading pawn has the highest twist number of its group; the others any lower ones.
constexpr pawn_numbering make_pawn_numbering() {
  pawn_numbering numbering;
  const auto twist = make_pawn_twist();
  for (int others = 0; others < max_leading_pawns; ++others)
    for (int file = 0; file < 4; ++file) {
      std::uint64_t sum = 0;
      for (int rank = 1; rank <= 6; ++rank) {
        numbering.first[others][file * 6 + rank - 1] = sum;
        sum += choose(twist[make_square(static_cast<unsigned>(file), static_cast<unsigned>(rank))], others);
      }
      numbering.per_file[others][file] = sum;
    }
  return numbering;
}

}  // namespace detail

inline constexpr auto pawn_numbering = detail::make_pawn_numbering();

static_assert(triangle[1] == 0 && triangle[0] == 6 && triangle[27] == 9 && triangle[63] == 6);
static_assert(lower[1] == 0 && lower[8] == 0 && lower[9] == 29 && lower[63] == 35);
static_assert(king_pairs[0][3] == 0 && king_pairs[1][0] == 58 && king_pairs[6][18] == 441);
static_assert(king_pairs[9][63] == king_pair_placements - 1);
static_assert(pawn_twist[52] == 0 && pawn_twist[51] == 1 && pawn_twist[8] == 47 && pawn_twist[15] == 46);
static_assert(three_piece_placements == 31332);

}  // namespace varnik::tb
