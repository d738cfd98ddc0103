#pragma once
// The moves of every list a search thread has open, one list above the other: each phased
// generator puts its lists at the top and gives the room back when it is destroyed.
#include "chess/move.h"

namespace varnik {

struct move_stack {
  static constexpr unsigned capacity = 20000;

  move_stack() = default;
  move_stack(const move_stack&) = delete;  // top points into the object itself
  move_stack& operator=(const move_stack&) = delete;

  void reset() { top = moves; }
  const move_info* end() const { return moves + capacity; }
  // Room left above the top, in moves.
  unsigned room() const { return static_cast<unsigned>(end() - top); }

  move_info moves[capacity] = {};
  move_info* top = moves;
};

}  // namespace varnik
