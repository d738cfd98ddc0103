#pragma once
// The working state of one search thread: its move stack, killers, history and abort flag,
// and the tables it shares with the other threads.
#include <atomic>
#include <cstdint>

#include "chess/move.h"
#include "search/search.h"
#include "search/seen_positions.h"

namespace varnik {

class thread;
class transposition_table;
class pawn_structure_hash_table;
class node_statistics;
struct transposition_table_stats;

struct context {
  static constexpr unsigned move_stack_size = 20000;
  static constexpr unsigned killer_plies = max_search_ply + 1;

  explicit context(transposition_table* shared_tt = nullptr, pawn_structure_hash_table* shared_pawn_table = nullptr,
                   thread* owning_thread = nullptr);
  context(const context&) = delete;  // move_stack_top points into the object itself
  context& operator=(const context&) = delete;

  void reset_move_stack() { move_stack_top = move_stack; }
  const move_info* move_stack_end() const { return move_stack + move_stack_size; }
  // Room left above the stack top, in moves.
  unsigned move_stack_room() const { return static_cast<unsigned>(move_stack_end() - move_stack_top); }

  // Before every search: each counter becomes counter / 2 + 1, so it never drops to 0.
  void age_history();

  std::uint8_t age = 0;
  move_info move_stack[move_stack_size] = {};
  move_info* move_stack_top = move_stack;
  varnik::seen_positions seen_positions;
  move killers[2][killer_plies][2] = {};                 // [side to move][ply][first, second]
  std::uint64_t history_cut[2][7][64];                   // [side][piece type][to-square], all >= 1
  std::uint64_t history_tries[2][7][64];                 // same indices, all >= 1
  std::atomic<std::uint8_t> abort{0};                    // set by the driver from another thread
  thread* owner = nullptr;
  transposition_table* tt = nullptr;
  pawn_structure_hash_table* pawn_table = nullptr;
  node_statistics* stats = nullptr;  // the node counters of the thread pool
  transposition_table_stats* tt_counts = nullptr;  // this thread's table counters; none: the table's own
};

}  // namespace varnik
