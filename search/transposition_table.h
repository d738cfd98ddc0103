#pragma once
// The hash table of search results shared by every search thread, without locks.
//
// A bucket is one 64-byte cache line of four slots; a slot is a data word then a key word.
// Data word: bits 0-7 age, 8-16 depth (six units a ply), 17-32 move, 33-34 bound,
// 35-63 the score as a signed value. Key word: (hash ^ data) with its low 16 bits replaced by
// the static evaluation. A slot matches a hash when (data ^ key ^ hash) is zero above bit 15,
// so a slot torn by two writers reads as another position, never as a foreign move.
#include <cstdint>

#include "chess/move.h"

namespace varnik {

struct position;

enum bound_type : int { bound_none = 0, bound_lower = 1, bound_upper = 2, bound_exact = 3 };

struct tt_entry {
  std::uint64_t data;
  std::uint64_t key;
};
static_assert(sizeof(tt_entry) == 16);

struct transposition_table_stats {
  std::uint64_t entries = 0;           // stores that filled an empty slot
  std::uint64_t hits = 0;              // lookups with a usable bound
  std::uint64_t best_moves = 0;        // lookups without a usable bound that gave a move
  std::uint64_t misses = 0;            // lookups with nothing usable and no move
  std::uint64_t index_collisions = 0;  // stores that evicted another position
};

class transposition_table {
 public:
  static constexpr unsigned slots_per_bucket = 4;
  static constexpr std::uint16_t max_depth = 511;  // the depth field has nine bits
  static constexpr std::uint32_t min_size_mb = 4;  // no table is smaller, whatever size is asked for

  transposition_table() = default;
  ~transposition_table();
  transposition_table(const transposition_table&) = delete;
  transposition_table& operator=(const transposition_table&) = delete;

  // Sizes the table to the largest power of two of at least 4 MiB that fits size_mb and can
  // be mapped, halving on failure; an unchanged size keeps table and contents. Returns whether
  // the table has memory. Must not run during a search.
  bool init(std::uint32_t size_mb);

  // 0, or the bound of a usable entry (with score set). Move and eval are handed out whenever
  // the position is found, even when the entry is too shallow; the score only when deep enough.
  // A search thread passes counts, its own record, so that threads never write a shared
  // counter; without one the table's own counters are used.
  int lookup(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t alpha, std::int16_t beta,
             std::int16_t& score, move& best_move, std::int16_t& eval, transposition_table_stats* counts = nullptr);

  // alpha and beta are the window the node was searched with; they give the bound type.
  // move 0 keeps the move an entry of the same position already holds.
  void store(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t score, std::int16_t alpha,
             std::int16_t beta, move best_move, std::uint8_t age, std::int16_t eval,
             transposition_table_stats* counts = nullptr);

  std::uint64_t capacity() const { return bucket_count_ * slots_per_bucket; }
  bool has_memory() const { return data_ != nullptr; }
  std::uint64_t size_bytes() const { return size_bytes_; }
  std::uint32_t size_mb() const { return size_mb_; }

  // With reset, hits, best moves, misses and collisions start again from 0 (entries keeps growing).
  transposition_table_stats take_stats(bool reset);
  // Adds a search thread's record to the table's counters; not while that thread searches.
  void add_counts(const transposition_table_stats& counts);

  // Principal variation read from the table: line[0] = first_move, then the table's move of
  // each following position while it is legal there, at most max_length moves in all; the line
  // is ended by a 0 move, so `line` needs room for max_length + 1 moves. Returns the length.
  unsigned get_pv(const position& after_first, move first_move, move* line, unsigned max_length);

  // Writes a line (ended by 0, starting with the move that led to after_first) back into the
  // table so that every position along it holds the line's move.
  void put_pv(const position& after_first, const move* line, std::uint8_t age);

 private:
  tt_entry* bucket_of(std::uint64_t hash) const { return data_ + (hash % bucket_count_) * slots_per_bucket; }
  void release();

  transposition_table_stats counts_;
  std::uint64_t size_bytes_ = 0;
  std::uint64_t bucket_count_ = 0;
  tt_entry* data_ = nullptr;
  std::uint32_t size_mb_ = 0;
};

}  // namespace varnik
