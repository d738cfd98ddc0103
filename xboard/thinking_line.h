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

// What the last thinking line said, for the status answer, and the mate it showed.
struct thinking_report {
  int depth = 0;  // 0: no line yet
  duration elapsed;
  std::uint64_t nodes = 0;
  move first_move = no_move;
  // The last line shown with a mate score, its root, score and moves: a deeper iteration that
  // proves the same mate the same way changes nothing and need not be shown. Empty: none.
  std::string shown_mate;
};

// The moves of a line from root in SAN, each followed by a blank.
std::string line_in_san(const position& root, const move* pv);

// "ply score time nodes pv": the time in centiseconds, the line in SAN (as line_in_san writes it),
// ending in a line feed.
std::string thinking_line(int depth, int score, duration elapsed, std::uint64_t nodes, const std::string& moves);
std::string thinking_line(const position& root, int depth, int score, duration elapsed, std::uint64_t nodes,
                          const move* pv);

// "stat01: TIME NODES PLY MVLEFT MVTOT MVNAME" during an analysis of root whose search may choose
// among root_moves moves: the time, nodes and depth of its last line, and the root move searched
// now, the number-th of its iteration (MVLEFT = MVTOT - number). Before the search names one (no
// move), the first move of the last line stands for it: each iteration searches that one first.
// Empty when no line was reported yet.
std::string status_line(const position& root, const thinking_report& last, int root_moves, move searched,
                        unsigned number);

}  // namespace varnik
