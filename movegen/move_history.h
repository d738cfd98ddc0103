#pragma once
// How often a quiet move of a piece kind to a square cut the search off, and how often such a
// move was tried: the phased generator orders quiet moves by the ratio.
#include <cstdint>

namespace varnik {

struct move_history {
  move_history();  // every counter 1

  // Before every search: each counter becomes counter / 2 + 1, so it never drops to 0.
  void age();

  std::uint64_t cut[2][7][64];  // [side][piece type][to-square], all >= 1
  std::uint64_t tries[2][7][64];  // same indices, all >= 1
};

}  // namespace varnik
