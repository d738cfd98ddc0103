#include "tablebase/table_index.h"

#include <algorithm>
#include <utility>

#include "tablebase/index_tables.h"

namespace varnik::tb {

namespace {

void mirror_all(placement& squares, int count, square mask) {
  for (int i = 0; i < count; ++i) squares[i] ^= mask;
}

// The groups from index `first` on: each group's squares as a combination of the squares left by
// the pieces before it; `skip` squares at the bottom are out of reach (rank 1 for pawns).
std::uint64_t group_index(const piece_order& order, placement& squares, int first, int last, int skip) {
  std::uint64_t index = 0;
  for (int start = first; start < last;) {
    const int size = order.group_size[start];
    std::sort(squares.begin() + start, squares.begin() + start + size);
    std::uint64_t combination = 0;
    for (int k = 0; k < size; ++k) {
      const square sq = squares[start + k];
      int below = 0;
      for (int before = 0; before < start; ++before) below += squares[before] < sq;
      combination += choose(static_cast<int>(sq) - below - skip, k + 1);
    }
    index += combination * order.factor[start];
    start += size;
  }
  return index;
}

}  // namespace

int leading_file(placement& squares, int count) {
  for (int i = 1; i < count; ++i)
    if (pawn_file_order[squares[0]] > pawn_file_order[squares[i]]) std::swap(squares[0], squares[i]);
  const unsigned file = file_of(squares[0]);
  return static_cast<int>(file < 4 ? file : 7 - file);
}

std::uint64_t pawnless_index(const piece_order& order, const material& m, placement& squares) {
  const int n = m.pieces;
  // The first piece into the a1-d4 quarter, then below the diagonal: the first of the leading
  // pieces off the diagonal decides.
  if (file_of(squares[0]) >= 4) mirror_all(squares, n, 7);
  if (rank_of(squares[0]) >= 4) mirror_all(squares, n, 56);
  const int lead = m.kings_lead ? 2 : 3;
  for (int i = 0; i < lead; ++i) {
    const int side = side_of_diagonal(squares[i]);
    if (side == 0) continue;
    if (side > 0)
      for (int j = 0; j < n; ++j) squares[j] = transposed(squares[j]);
    break;
  }

  std::uint64_t index;
  if (m.kings_lead) {
    const int pair = king_pairs[triangle[squares[0]]][squares[1]];
    if (pair < 0) return no_entry;
    index = static_cast<std::uint64_t>(pair);
  } else {
    const square a = squares[0], b = squares[1], c = squares[2];
    const std::uint64_t b_skip = b > a;
    const std::uint64_t c_skip = (c > a) + (c > b);
    if (side_of_diagonal(a) != 0) {
      index = triangle[a] * 63 * 62 + (b - b_skip) * 62 + (c - c_skip);
    } else if (side_of_diagonal(b) != 0) {
      index = 6 * 63 * 62 + diagonal[a] * 28 * 62 + lower[b] * 62 + (c - c_skip);
    } else if (side_of_diagonal(c) != 0) {
      index = 6 * 63 * 62 + 4 * 28 * 62 + diagonal[a] * 7 * 28 + (diagonal[b] - b_skip) * 28 + lower[c];
    } else {
      index = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 + diagonal[a] * 7 * 6 + (diagonal[b] - b_skip) * 6 +
              (diagonal[c] - c_skip);
    }
  }
  return index * order.factor[0] + group_index(order, squares, lead, n, 0);
}

std::uint64_t pawn_index(const piece_order& order, const material& m, placement& squares) {
  const int n = m.pieces;
  const int lead = m.leading_pawns;
  if (file_of(squares[0]) >= 4) mirror_all(squares, n, 7);
  // The other leading pawns by falling twist number, numbered as a combination below the first.
  std::sort(squares.begin() + 1, squares.begin() + lead,
            [](square x, square y) { return pawn_twist[x] > pawn_twist[y]; });
  std::uint64_t index = pawn_numbering.first[lead - 1][pawn_file_order[squares[0]]];
  for (int i = lead - 1; i > 0; --i) index += choose(pawn_twist[squares[i]], lead - i);
  index *= order.factor[0];

  int next = lead;
  if (m.other_pawns > 0) {
    index += group_index(order, squares, lead, lead + m.other_pawns, 8);
    next += m.other_pawns;
  }
  return index + group_index(order, squares, next, n, 0);
}

}  // namespace varnik::tb
