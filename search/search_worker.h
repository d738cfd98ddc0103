#pragma once
// One search thread's state: its context, its counters, its own copy of the root moves.
#include "eval/pawn_structure_hash_table.h"
#include "search/context.h"
#include "search/root_moves.h"
#include "search/statistics.h"
#include "search/transposition_table.h"

namespace varnik {

struct search_worker {
  search_worker(unsigned pool_index, transposition_table& tt, pawn_structure_hash_table& pawn_tt)
      : index(pool_index), ctx(&tt, &pawn_tt, &counters) {}

  bool is_main() const { return index == 0; }

  unsigned index;
  node_statistics counters;  // this thread's counts of the current search
  context ctx;
  root_list roots;
  // A helper's last iteration that ran to its end (0: none) and its best record, line included.
  int completed_iteration = 0;
  root_record completed_best;
};

}  // namespace varnik
