#include "search/principal_variation.h"

#include <algorithm>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "chess/position.h"
#include "chess/score_bounds.h"
#include "movegen/check_map.h"
#include "movegen/move_validity.h"
#include "search/draw_rules.h"
#include "search/root_moves.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "search/transposition_table.h"

namespace varnik {

namespace {

// The table's move for the position, whatever the depth of its entry.
move table_move(const transposition_table& tt, node_statistics& counts, const position& p) {
  const tt_probe found = tt.probe(p.hash, 0, 0, -score_infinite, score_infinite);
  counts.count_probe(found.bound, found.best_move);
  return found.best_move;
}

// How often the game's record holds the position.
unsigned game_occurrences(const seen_positions& game_seen, std::uint64_t hash) {
  unsigned found = 0;
  for (unsigned i = 0; i <= game_seen.count(); ++i) found += game_seen.slot(i) == hash ? 1 : 0;
  return found;
}

}  // namespace

unsigned get_pv(const transposition_table& tt, node_statistics& counts, const position& after_first, move first_move,
                move* line, unsigned max_length) {
  unsigned length = 0;
  if (max_length == 0 || first_move == no_move) {
    line[0] = no_move;
    return 0;
  }
  line[length++] = first_move;
  position current = after_first;
  while (length < max_length) {
    const move next = table_move(tt, counts, current);
    if (next == no_move || !is_valid_move(current, next, calculate_check_map(current))) break;
    line[length++] = next;
    apply_move(current, next);
  }
  line[length] = no_move;
  return length;
}

void put_pv(transposition_table& tt, node_statistics& counts, const position& after_first, const move* line,
            unsigned max_length, std::uint8_t age) {
  if (line[0] == no_move) return;
  position current = after_first;
  for (unsigned index = 1; index < max_length && line[index] != no_move; ++index) {
    const move wanted = line[index];
    // A line that no longer fits the position is not written on.
    if (!is_valid_move(current, wanted, calculate_check_map(current))) return;
    if (table_move(tt, counts, current) != wanted)
      counts.count_store(
          tt.store(current.hash, 0, static_cast<std::uint8_t>(index), 0, 0, 0, wanted, age, score_unknown_eval));
    apply_move(current, wanted);
  }
}

void end_line_at_draw(const position& root, const seen_positions& game_seen, move* line) {
  constexpr unsigned repetition_draw = 3;
  std::uint64_t reached[max_pv_length];  // after each move of the line since its last capture or pawn move
  unsigned reached_count = 0;
  bool game_counts = true;  // no capture or pawn move in the line yet: the game's positions can recur
  position current = root;
  for (unsigned i = 0; i + 1 < max_pv_length && line[i] != no_move; ++i) {
    if (is_irreversible(current, line[i])) {
      reached_count = 0;
      game_counts = false;
    }
    apply_move(current, line[i]);
    unsigned occurrences = 1 + static_cast<unsigned>(std::count(reached, reached + reached_count, current.hash));
    if (game_counts) occurrences += game_occurrences(game_seen, current.hash);
    reached[reached_count++] = current.hash;
    if (occurrences >= repetition_draw || fifty_moves_passed(current) || bare_material(current)) {
      line[i + 1] = no_move;
      return;
    }
  }
}

}  // namespace varnik
