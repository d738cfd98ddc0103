/*
 * Builds the root list once from the legal moves the request allows, then keeps it ordered by
 * reinserting records as their scores change.
 */
#include "search/root_moves.h"

#include <algorithm>
#include <span>

#include "chess/position.h"
#include "eval/evaluate.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "search/search_request.h"

namespace varnik {

root_list make_root_list(const position& root, const search_request& request, move table_move,
                         bool& table_move_first) {
  move_info generated[move_list_capacity];
  move_info* generated_end = generated;
  calculate_moves(root, calculate_check_map(root), generated_end);
  order_root_moves(std::span<move_info>(generated, generated_end), root);

  root_list roots;
  for (const move_info* g = generated; g != generated_end; ++g) {
    if (!request.allows(g->m)) continue;
    root_record& r = roots.records[roots.count++];
    r.m = g->m;
    r.pv[0] = g->m;
  }
  const auto end = roots.records.begin() + roots.count;
  const auto found = std::find_if(roots.records.begin(), end, [&](const root_record& r) { return r.m == table_move; });
  table_move_first = table_move != no_move && found != end;
  // Rotating keeps the other moves in order: with the table move at index 3, indices 0 to 2 become
  // 1 to 3.
  if (table_move_first) std::rotate(roots.records.begin(), found, found + 1);
  return roots;
}

unsigned place_record(root_list& roots, unsigned i, const root_record& updated, unsigned lines) {
  unsigned j = i;
  while (j > 0 && (j >= lines || roots.records[j - 1].score < updated.score)) {
    roots.records[j] = roots.records[j - 1];
    --j;
  }
  roots.records[j] = updated;
  return j;
}

}  // namespace varnik
