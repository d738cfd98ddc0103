#pragma once
// The entry number of a placement of pieces in a table part.
#include <array>
#include <cstdint>

#include "chess/bitboard.h"
#include "tablebase/material.h"
#include "tablebase/table_layout.h"

namespace varnik::tb {

using placement = std::array<square, max_table_pieces>;

// No entry: a placement the table leaves out (touching kings).
constexpr std::uint64_t no_entry = ~std::uint64_t{0};

// Pawnless tables: squares in the part's piece order. The squares are changed (mirrored).
std::uint64_t pawnless_index(const piece_order& order, const material& m, placement& squares);

// Tables with pawns: squares in the part's piece order, the leading pawn first (see
// leading_file). The squares are changed.
std::uint64_t pawn_index(const piece_order& order, const material& m, placement& squares);

// Moves the leading pawn that decides the part to the front of the first `count` squares and
// returns its file counted from the edge (a or h = 0 .. d or e = 3).
int leading_file(placement& squares, int count);

}  // namespace varnik::tb
