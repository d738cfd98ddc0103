/*
 * Formats what a search reports into protocol lines. Scores are converted, times are cut to whole
 * centiseconds and moves are written in SAN by playing them on a copy of the root. status_line
 * builds its answer from the last report and the root move now being searched.
 */
#include "xboard/thinking_line.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "chess/make_move.h"
#include "chess/score_bounds.h"
#include "engine/engine_listener.h"
#include "movegen/san.h"

namespace varnik {

int cecp_score(int score) {
  if (!is_mate_score(score)) return score;
  const int moves = mate_distance(score);
  // mate_distance carries the sign of the score: mate in 3 gives 100000 + 3, being mated in 3
  // gives -100000 + -3 = -100003.
  return score > 0 ? cecp_mate_base + moves : -cecp_mate_base + moves;
}

std::string thinking_line(int depth, int score, duration elapsed, std::uint64_t nodes, const std::string& moves) {
  std::ostringstream line;
  line << std::setw(2) << depth << ' ' << std::setw(7) << cecp_score(score) << ' ' << std::setw(6)
       << elapsed.milliseconds() / 10 << ' ' << std::setw(10) << nodes << ' ' << moves << '\n';
  return line.str();
}

std::string thinking_line(const position& root, int depth, int score, duration elapsed, std::uint64_t nodes,
                          const move* pv) {
  return thinking_line(depth, score, elapsed, nodes, line_in_san(root, pv));
}

std::string line_in_san(const position& root, const move* pv) {
  std::string text;
  position p = root;
  for (int i = 0; i < max_pv_length && pv[i] != no_move; ++i) {
    text += move_to_san(p, pv[i]) + ' ';
    apply_move(p, pv[i]);
  }
  return text;
}

std::string status_line(const position& root, const thinking_report& last, int root_moves, move searched,
                        unsigned number) {
  if (last.depth == 0) return "";
  if (searched == no_move) {
    searched = last.first_move;
    number = 1;
  }
  // With 30 root moves and number 4, 26 are left. The clamp stops at 0 when number exceeds
  // root_moves, and its upper bound is never below its lower one, which std::clamp requires.
  const int left = std::clamp(root_moves - static_cast<int>(number), 0, std::max(root_moves, 0));
  std::string line = "stat01: " + std::to_string(last.elapsed.milliseconds() / 10) + ' ' + std::to_string(last.nodes) +
                     ' ' + std::to_string(last.depth) + ' ' + std::to_string(left) + ' ' + std::to_string(root_moves);
  if (searched != no_move) line += ' ' + move_to_san(root, searched);
  return line + '\n';
}

}  // namespace varnik
