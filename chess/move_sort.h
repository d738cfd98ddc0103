#pragma once
// Ordering of move lists by their sort keys.
#include "chess/move.h"

namespace varnik {

// Stable insertion sort of [first, last), highest key first: no allocation, and quick on the
// short lists a position has.
inline void sort_moves(move_info* first, move_info* last) {
  if (first == last) return;
  for (move_info* i = first + 1; i < last; ++i) {
    const move_info moving = *i;
    move_info* j = i;
    for (; j > first && (j - 1)->sort < moving.sort; --j) *j = *(j - 1);
    *j = moving;
  }
}

}  // namespace varnik
