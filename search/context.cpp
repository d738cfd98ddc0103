#include "search/context.h"

namespace varnik {

context::context(transposition_table* shared_tt, pawn_structure_hash_table* shared_pawn_table, thread* owning_thread)
    : owner(owning_thread), tt(shared_tt), pawn_table(shared_pawn_table) {
  for (auto& side : history_cut)
    for (auto& kind : side)
      for (auto& cell : kind) cell = 1;
  for (auto& side : history_tries)
    for (auto& kind : side)
      for (auto& cell : kind) cell = 1;
}

void context::age_history() {
  for (auto& side : history_cut)
    for (auto& kind : side)
      for (auto& cell : kind) cell = cell / 2 + 1;
  for (auto& side : history_tries)
    for (auto& kind : side)
      for (auto& cell : kind) cell = cell / 2 + 1;
}

}  // namespace varnik
