#include "search/principal_variation.h"

#include "chess/make_move.h"
#include "chess/position.h"
#include "chess/score_bounds.h"
#include "movegen/check_map.h"
#include "movegen/move_validity.h"
#include "search/statistics.h"
#include "search/transposition_table.h"

namespace varnik {

namespace {

// The table's move for the position, whatever the depth of its entry.
move table_move(const transposition_table& tt, node_statistics& counts, const position& p) {
  std::int16_t score = 0;
  std::int16_t eval = 0;
  move found = no_move;
  counts.count_probe(tt.lookup(p.hash, 0, 0, -score_infinite, score_infinite, score, found, eval), found);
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
            std::uint8_t age) {
  if (line[0] == no_move) return;
  position current = after_first;
  for (unsigned index = 1; line[index] != no_move; ++index) {
    const move wanted = line[index];
    // A line that no longer fits the position is not written on.
    if (!is_valid_move(current, wanted, calculate_check_map(current))) return;
    if (table_move(tt, counts, current) != wanted)
      counts.count_store(tt.store(current.hash, 0, static_cast<std::uint8_t>(index), 0, 0, 0, wanted, age,
                                  score_unknown_eval));
    apply_move(current, wanted);
  }
}

}  // namespace varnik
