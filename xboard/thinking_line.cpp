#include "xboard/thinking_line.h"

#include <iomanip>
#include <sstream>

#include "chess/make_move.h"
#include "chess/score_bounds.h"
#include "movegen/san.h"
#include "search/root_moves.h"

namespace varnik {

int cecp_score(int score) {
  if (!is_mate_score(score)) return score;
  const int moves = mate_distance(score);
  return score > 0 ? cecp_mate_base + moves : -cecp_mate_base + moves;
}

std::string thinking_line(const position& root, int depth, int score, duration elapsed, std::uint64_t nodes,
                          const move* pv) {
  std::ostringstream line;
  line << std::setw(2) << depth << ' ' << std::setw(7) << cecp_score(score) << ' ' << std::setw(6)
       << elapsed.milliseconds() / 10 << ' ' << std::setw(10) << nodes << ' ';
  position p = root;
  for (int i = 0; i < max_pv_length && pv[i] != no_move; ++i) {
    line << move_to_san(p, pv[i]) << ' ';
    apply_move(p, pv[i]);
  }
  line << '\n';
  return line.str();
}

std::string status_line(const position& root, const thinking_report& last, int root_moves) {
  if (last.depth == 0) return "";
  std::string line = "stat01: " + std::to_string(last.elapsed.milliseconds() / 10) + ' ' +
                     std::to_string(last.nodes) + ' ' + std::to_string(last.depth) + ' ' +
                     std::to_string(root_moves > 0 ? root_moves - 1 : 0) + ' ' + std::to_string(root_moves);
  if (last.first_move != no_move) line += ' ' + move_to_san(root, last.first_move);
  return line + '\n';
}

}  // namespace varnik
