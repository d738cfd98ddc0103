#pragma once
// The counts of a search: nodes by ply, table probes and stores, pawn table hits, and the report
// written after every search. Each search thread counts into a record of its own, so that no two
// threads write one counter; the driver sums the threads' records into its own after the search.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "chess/move.h"
#include "chess/score_bounds.h"
#include "eval/pawn_structure_hash_table.h"
#include "platform/duration.h"
#include "platform/relaxed_word.h"
#include "search/transposition_table.h"

namespace varnik {

struct transposition_table_stats {
  std::uint64_t entries = 0;  // stores that filled an empty slot
  std::uint64_t hits = 0;  // lookups with a usable bound
  std::uint64_t best_moves = 0;  // lookups without a usable bound that gave a move
  std::uint64_t misses = 0;  // lookups with nothing usable and no move
  std::uint64_t index_collisions = 0;  // stores that evicted another position
};

class node_statistics {
 public:
  static constexpr int ply_count = max_search_ply;

  // Only the owner writes the node counters, while the main thread may read them at any time
  // for its reports (hence whole-word access).
  void count_full_width(int ply) { bump(full_width_by_ply_[static_cast<unsigned>(ply)]); }
  void count_quiescence() { bump(quiescence_nodes_); }
  // A table lookup by what it returned: a usable bound, else a move, else nothing.
  void count_probe(int bound, move found) {
    ++(bound != bound_none ? table_.hits : found != no_move ? table_.best_moves : table_.misses);
  }
  void count_store(tt_store_result result) {
    if (result == tt_store_result::empty_slot) ++table_.entries;
    if (result == tt_store_result::other_position) ++table_.index_collisions;
  }
  // A node answered by the endgame tables.
  void count_tablebase_hit() { bump(tablebase_hits_); }
  std::uint64_t tablebase_hits() const { return read(tablebase_hits_); }
  // Where the evaluation counts its pawn table hits and misses.
  pawn_structure_hash_table_stats& pawn_counts() { return pawns_; }
  const transposition_table_stats& table_counts() const { return table_; }

  std::uint64_t full_width() const;
  std::uint64_t quiescence_nodes() const { return read(quiescence_nodes_); }
  std::uint64_t nodes() const { return full_width() + quiescence_nodes(); }
  std::uint64_t full_width_at(int ply) const { return read(full_width_by_ply_[static_cast<unsigned>(ply)]); }
  int busiest() const;
  int max_depth() const;
  int seldepth() const;

  std::uint64_t total_full_width() const { return total_full_width_; }
  std::uint64_t total_quiescence() const { return total_quiescence_; }
  std::uint64_t total_tablebase_hits() const { return total_tablebase_hits_; }
  duration total_time() const { return total_time_; }

  // The report of the search that just ended, for the diagnostics; the entries are counted over
  // every search since the record was made, the rest over the last one. capacity: the
  // transposition table's slots.
  std::string report_text(std::uint64_t capacity, duration elapsed);
  // The search's counts go into the totals. reset(false) then starts the next search afresh;
  // reset(true) also clears the totals.
  void accumulate(duration elapsed);
  void reset(bool all);
  // Adds another thread's counts of the current search to this record's.
  void add_counts(const node_statistics& other);
  // The totals of every search so far, for the diagnostics.
  std::string totals_text();

 private:
  static std::uint64_t read(const std::uint64_t& counter) { return relaxed_load(counter); }
  // The owner is the only writer, so no count is lost.
  static void bump(std::uint64_t& counter) { relaxed_increment(counter); }

  std::uint64_t quiescence_nodes_ = 0;
  std::uint64_t tablebase_hits_ = 0;
  transposition_table_stats table_;
  pawn_structure_hash_table_stats pawns_;
  std::uint64_t total_entries_ = 0;
  std::uint64_t total_full_width_ = 0;
  std::uint64_t total_quiescence_ = 0;
  std::uint64_t total_tablebase_hits_ = 0;
  duration total_time_;
  std::array<std::uint64_t, ply_count> full_width_by_ply_{};
  std::ostringstream text_;
};

}  // namespace varnik
