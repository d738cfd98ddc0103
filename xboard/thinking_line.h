#pragma once
// The thinking output of the XBoard front-end: the "ply score time nodes pv" lines and the
// "stat01" answer to "." during analysis, which is built from the last of them.
#include <cstdint>
#include <string>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/duration.h"

namespace varnik {

// CECP's mate scores: 100000 + N for a mate in N moves, -100000 - N for being mated in N.
constexpr int cecp_mate_base = 100000;

// A score as CECP reads it: a mate as above, any other score (a won ending's 20000 and more
// too) unchanged.
int cecp_score(int score);

// What the last thinking line said, for the status answer.
struct thinking_report {
  int depth = 0;  // 0: no line yet
  duration elapsed;
  std::uint64_t nodes = 0;
  move first_move = no_move;
};

// "ply score time nodes pv": the time in centiseconds, the line in SAN, ending in a line feed.
std::string thinking_line(const position& root, int depth, int score, duration elapsed, std::uint64_t nodes,
                          const move* pv);

// "stat01: TIME NODES PLY MVLEFT MVTOT MVNAME" from the last line of an analysis of root, whose
// search may choose among root_moves moves. A line is reported once its first move has been
// searched, and the first move of each iteration always is: the move of the line is taken as
// the one searched, the others as left. Empty when no line was reported yet.
std::string status_line(const position& root, const thinking_report& last, int root_moves);

}  // namespace varnik
