#pragma once
// Node counts of the search by ply and the report written after every search.
#include <array>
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

  void count_full_width(int ply) { ++full_width_by_ply_[static_cast<unsigned>(ply)]; }
  void count_quiescence() { ++quiescence_nodes_; }

  std::uint64_t full_width() const;
  std::uint64_t quiescence_nodes() const { return quiescence_nodes_; }
  std::uint64_t nodes() const { return full_width() + quiescence_nodes_; }
  std::uint64_t full_width_at(int ply) const { return full_width_by_ply_[static_cast<unsigned>(ply)]; }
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
  void report_totals();
  std::string totals_text();

 private:
  std::uint64_t quiescence_nodes_ = 0;
  std::uint64_t total_full_width_ = 0;
  std::uint64_t total_quiescence_ = 0;
  duration total_time_;
  std::array<std::uint64_t, ply_count> full_width_by_ply_{};
  std::ostringstream text_;
};

}  // namespace varnik
