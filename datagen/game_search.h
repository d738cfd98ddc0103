#pragma once
// The searches of the data generator: one thread, a fixed node budget, no clock, so that the
// same position after the same history gives the same move and score on every run.
#include <cstdint>

#include "chess/position.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"

namespace varnik {

// A driver of one search thread with its own tables of table_mib (and a small pawn table).
class game_searcher {
 public:
  explicit game_searcher(std::uint32_t table_mib);

  // Empties the tables and every memory of earlier searches: the next game plays as in a fresh
  // process.
  void new_game() { calc_.clear_tables(); }
  calc_result search(const position& root, const seen_positions& seen, std::uint64_t nodes);

 private:
  calc_manager calc_;
};

}  // namespace varnik
