#pragma once
// Node counts of the search by ply and the report written after every search.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/duration.h"
#include "platform/relaxed_word.h"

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
  static std::uint64_t read(const std::uint64_t& counter) { return relaxed_load(counter); }
  // The owner is the only writer, so no count is lost.
  static void bump(std::uint64_t& counter) { relaxed_increment(counter); }

  std::uint64_t quiescence_nodes_ = 0;
  std::uint64_t total_full_width_ = 0;
  std::uint64_t total_quiescence_ = 0;
  duration total_time_;
  std::array<std::uint64_t, ply_count> full_width_by_ply_{};
  std::ostringstream text_;
};

}  // namespace varnik
