#pragma once
// How a search uses the endgame tables: the tables (none: not at all) and the settings that say
// where it probes, and the score a table value stands for. A plain value in the request, copied
// into every search thread, which reads it without a lock.
#include <algorithm>

#include "chess/position.h"
#include "chess/score_bounds.h"
#include "tablebase/tablebases.h"

namespace varnik {

// The deepest probe depth a GUI may ask for, in plies.
inline constexpr int max_tablebase_probe_depth = 100;

struct tablebase_use {
  const tb::tablebases* tables = nullptr;  // loaded, with at least one table; none: no probes
  int probe_depth = 1;  // plies left at a node, at least, for a probe
  int probe_limit = tb::max_table_pieces;  // pieces on the board, at most (0: no probes in the search)
  bool fifty_move_rule = true;

  // The most pieces a probe may see; 0 when the search does not probe.
  int piece_limit() const { return tables == nullptr ? 0 : std::min(probe_limit, tables->max_pieces()); }
};

// The score of a table value (-2..2) for the side to move at a node `ply` plies from the root. A
// win or loss that the 50-move rule spoils (with the rule in force) scores one point off the draw:
// it is a draw with correct play, but ranking it just above a plain draw keeps the side that could
// still win trying, and the defender away from it. Without the rule it is a win or loss like any
// other.
constexpr int tablebase_score(int wdl, bool fifty_move_rule, int ply) {
  if (wdl == 2 || (wdl == 1 && !fifty_move_rule)) return tablebase_win_score - ply;
  if (wdl == -2 || (wdl == -1 && !fifty_move_rule)) return ply - tablebase_win_score;
  return wdl;  // 1, 0, -1
}

}  // namespace varnik
