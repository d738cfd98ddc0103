#pragma once
// A position's value and distance to zero from the tables, with what the files leave out worked
// out by moves: captures (a file may hold any value where a capture is best), en passant (the
// files know no en-passant rights), and the side a distance file does not store.
//
// Win/draw/loss: -2 loss, -1 loss the 50-move rule saves, 0 draw, 1 win the 50-move rule spoils,
// 2 win, for the side to move. Distance to zero: plies to the next capture or pawn move with best
// play (positive when the side to move wins, negative when it loses, 0 for a draw; 101 and more
// for the 50-move classes), as the files keep it: a distance stored in moves reads back one ply
// long when the true count is even.
#include <optional>

#include "chess/position.h"
#include "tablebase/tablebases.h"

namespace varnik::tb {

// Whether the tables can answer for the position at all: no castling rights, and no more pieces
// than the largest table.
bool in_table_range(const tablebases& tables, const position& p);

// None when a table the answer needs is missing or damaged, or the position is out of range.
std::optional<int> probe_wdl(const tablebases& tables, const position& p);
std::optional<int> probe_dtz(const tablebases& tables, const position& p);

// The distance of a position whose value `wdl` is reached by the capture or pawn move made now.
constexpr int dtz_of_zeroing_move(int wdl) {
  switch (wdl) {
    case 2:
      return 1;
    case 1:
      return 101;
    case -1:
      return -101;
    case -2:
      return -1;
    default:
      return 0;
  }
}

}  // namespace varnik::tb
