#pragma once
// The root moves of one search, best first, each with its score, line and depth.
#include <array>
#include <cstdint>

#include "chess/move.h"
#include "chess/score_bounds.h"

namespace varnik {

struct position;
struct search_request;
class seen_positions;

constexpr int max_pv_length = 61;  // moves of a line, the ending 0 included

struct root_record {
  move m = no_move;
  // Its score from the last iteration in which it raised alpha; a record starts without one.
  std::int32_t score = -score_infinite;
  move pv[max_pv_length] = {};  // starting with m, ended by a 0 move
  std::int32_t depth = 1;  // the iteration that gave the score
  std::int32_t seldepth = 1;
};

// Whether the record's score comes from this search (a root move that never raised alpha has none).
inline bool has_score(const root_record& r) { return r.score != -score_infinite; }

// Fixed size, so that a search allocates nothing.
struct root_list {
  std::array<root_record, move_list_capacity> records;
  unsigned count = 0;

  root_record& front() { return records[0]; }
  const root_record& front() const { return records[0]; }
};

// The root records of a search (game: the positions of the game up to the root): every legal
// move the request allows, in root move order, except that the table's move for the root, when it
// is among them, goes first; table_move_first tells whether it did. A root in the endgame tables
// keeps only the moves that hold its value instead, and a won one only those of them that let no
// position of the game recur, when there are such.
root_list make_root_list(const position& root, const seen_positions& game, const search_request& request,
                         move table_move, bool& table_move_first);

// Moves `updated`, the new record of list index i, up past every record before it, stopping at
// the top or at a place j <= lines whose predecessor scores at least as much; returns j.
unsigned place_record(root_list& roots, unsigned i, const root_record& updated, unsigned lines);

}  // namespace varnik
