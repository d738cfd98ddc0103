#pragma once
// Node counts of the search by ply and the report written after every search.
#include <array>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/duration.h"

namespace varnik {

struct config;
class transposition_table;
class pawn_structure_hash_table;

class node_statistics {
 public:
  static constexpr int ply_count = 60;

  // Each search thread counts into a record of its own: only its owner writes the counters,
  // while the master may read them at any time for its reports (hence whole-word access).
  void count_full_width(int ply) { bump(full_width_by_ply_[static_cast<unsigned>(ply)]); }
  void count_quiescence() { bump(quiescence_nodes_); }

  std::uint64_t full_width() const;
  std::uint64_t quiescence_nodes() const { return read(quiescence_nodes_); }
  std::uint64_t nodes() const { return full_width() + quiescence_nodes(); }
  std::uint64_t full_width_at(int ply) const { return read(full_width_by_ply_[static_cast<unsigned>(ply)]); }
  int busiest() const;
  int max_depth() const;
  int seldepth() const;

  std::uint64_t total_full_width() const { return total_full_width_; }
  std::uint64_t total_quiescence() const { return total_quiescence_; }
  duration total_time() const { return total_time_; }

  // Writes the report of the search that just ended to the diagnostics stream; takes and
  // resets the counters of both tables.
  void report(config& conf, duration elapsed);
  std::string report_text(transposition_table& tt, pawn_structure_hash_table& pawn_tt, duration elapsed);
  void accumulate(duration elapsed);
  void reset(bool all);
  // Adds another thread's counters of the current search to this record's.
  void add_counts(const node_statistics& other);
  void report_totals();
  std::string totals_text();

 private:
  using counter_ref = std::atomic_ref<std::uint64_t>;
  static std::uint64_t read(const std::uint64_t& counter) {
    if constexpr (counter_ref::is_always_lock_free)
      return counter_ref(const_cast<std::uint64_t&>(counter)).load(std::memory_order_relaxed);
    else
      return counter;
  }
  // A plain load and store, not a locked increment: the owner is the only writer.
  static void bump(std::uint64_t& counter) {
    if constexpr (counter_ref::is_always_lock_free)
      counter_ref(counter).store(read(counter) + 1, std::memory_order_relaxed);
    else
      ++counter;
  }

  std::uint64_t quiescence_nodes_ = 0;
  std::uint64_t total_full_width_ = 0;
  std::uint64_t total_quiescence_ = 0;
  duration total_time_;
  std::array<std::uint64_t, ply_count> full_width_by_ply_{};
  std::ostringstream text_;
};

}  // namespace varnik
