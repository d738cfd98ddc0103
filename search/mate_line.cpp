#include "search/mate_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "chess/make_move.h"
#include "chess/position.h"
#include "chess/score_bounds.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "search/draw_rules.h"
#include "search/root_moves.h"
#include "search/transposition_table.h"

namespace varnik {

namespace {

// The positions one completion may make: a few milliseconds, however the line ends.
constexpr unsigned completion_positions = 20000;

bool is_checkmate(const position& p, const check_map& checks) {
  return checks.in_check() && count_legal_moves(p, checks) == 0;
}

// The game ends by rule here before any mate can come.
bool drawn_by_rule(const position& p) { return fifty_moves_passed(p) || bare_material(p); }

// The table's mate for the side to move at p, in plies from p: positive when it mates, negative
// when it is mated, 0 when the table holds no mate score for p.
int table_mate_plies(const transposition_table& tt, const position& p) {
  const std::int16_t score = tt.probe(p.hash, 0, 0, -score_infinite, score_infinite).score;
  if (!is_mate_score(score)) return 0;
  return score > 0 ? score_infinite - score : -(score_infinite + score);
}

move table_move(const transposition_table& tt, const position& p) {
  return tt.probe(p.hash, 0, 0, -score_infinite, score_infinite).best_move;
}

// A depth-first walk to checkmate at exactly the line's length. Each position tries first the
// move of the search's line (while the walk still follows it), then a move after which the table
// expects the mate at the right distance, the table's move, and checks; the last move must mate.
class mate_walk {
 public:
  mate_walk(const transposition_table& tt, const move* given, move* line, int plies)
      : tt_(tt), given_(given), line_(line), plies_(plies) {}

  // p: the position after the line's first ply moves. True when line_ now ends in the mate.
  bool from(const position& p, int ply, bool on_given);

 private:
  struct candidate {
    move m;
    int priority;
  };

  bool mates_at_once(const position& p, int ply, const move_info* moves, const move_info* end);
  int priority(const position& p, move m, int ply, bool on_given, move table_choice);

  const transposition_table& tt_;
  const move* given_;  // the search's line
  move* line_;
  int plies_;
  unsigned positions_left_ = completion_positions;
};

// The line's last move: a checking move that leaves no legal reply.
bool mate_walk::mates_at_once(const position& p, int ply, const move_info* moves, const move_info* end) {
  for (const move_info* i = moves; i != end && positions_left_ != 0; ++i) {
    --positions_left_;
    position child = p;
    apply_move(child, i->m);
    if (!is_checkmate(child, calculate_check_map(child))) continue;
    line_[ply] = i->m;
    line_[ply + 1] = no_move;
    return true;
  }
  return false;
}

int mate_walk::priority(const position& p, move m, int ply, bool on_given, move table_choice) {
  const int after = plies_ - ply - 1;  // plies left after m
  // After m the side to move mates when an odd number of plies is left, else it is mated.
  const int expected = after % 2 == 1 ? after : -after;
  position child = p;
  apply_move(child, m);
  int rank = 0;
  if (on_given && given_[ply] == m) rank += 8;
  if (table_mate_plies(tt_, child) == expected) rank += 4;
  if (m == table_choice) rank += 2;
  if (calculate_check_map(child).in_check()) rank += 1;
  return rank;
}

bool mate_walk::from(const position& p, int ply, bool on_given) {
  if (positions_left_ == 0 || drawn_by_rule(p)) return false;
  --positions_left_;
  const check_map checks = calculate_check_map(p);
  move_info moves[move_list_capacity];
  move_info* end = moves;
  calculate_moves(p, checks, end);
  if (ply + 1 == plies_) return mates_at_once(p, ply, moves, end);

  candidate order[move_list_capacity];
  const move table_choice = table_move(tt_, p);
  unsigned count = 0;
  for (const move_info* i = moves; i != end; ++i)
    order[count++] = {i->m, priority(p, i->m, ply, on_given, table_choice)};
  positions_left_ -= std::min(positions_left_, count);
  // Highest priority first, ties in the order of generation; in place, as nothing here allocates.
  for (unsigned i = 1; i < count; ++i)
    for (unsigned j = i; j > 0 && order[j - 1].priority < order[j].priority; --j) std::swap(order[j - 1], order[j]);
  for (unsigned i = 0; i < count && positions_left_ != 0; ++i) {
    position child = p;
    apply_move(child, order[i].m);
    line_[ply] = order[i].m;
    if (from(child, ply + 1, on_given && given_[ply] == order[i].m)) return true;
  }
  return false;
}

}  // namespace

int mate_line_plies(int score) {
  const int moves = mate_distance(score);
  return moves > 0 ? 2 * moves - 1 : -2 * moves;
}

bool shows_mate(const position& root, const move* line, int plies) {
  if (plies <= 0) return false;
  position p = root;
  for (int i = 0; i < plies; ++i) {
    if (line[i] == no_move || drawn_by_rule(p) || !is_legal_by_generation(p, line[i])) return false;
    apply_move(p, line[i]);
  }
  return line[plies] == no_move && is_checkmate(p, calculate_check_map(p));
}

bool complete_mate_line(const transposition_table& tt, const position& root, move* line, int plies) {
  if (plies <= 0 || plies >= max_pv_length || line[0] == no_move) return false;
  if (shows_mate(root, line, plies)) return true;
  if (!is_legal_by_generation(root, line[0])) return false;
  position after_first = root;
  apply_move(after_first, line[0]);
  if (plies == 1) return false;  // the first move stays, and it does not mate

  // The given line as far as it goes, so that the walk can read it while it writes its own.
  move given[max_pv_length] = {};
  for (int i = 0; i < plies && line[i] != no_move; ++i) given[i] = line[i];
  move found[max_pv_length] = {};
  found[0] = line[0];
  mate_walk walk(tt, given, found, plies);
  if (!walk.from(after_first, 1, true)) return false;
  std::copy(found, found + plies + 1, line);
  return true;
}

}  // namespace varnik
