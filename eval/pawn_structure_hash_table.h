#pragma once
// Cache of the pawn-structure terms, keyed by the pawn hash and shared by all search threads
// without locks: a slot torn by two writers fails its check word and reads as a miss. The table
// only stores and probes; whoever probes it counts the hits and misses.
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/score.h"
#include "eval/pawn_shield_cache.h"
#include "platform/multiply_high.h"

namespace varnik {

class pawn_structure_hash_table {
 public:
  static constexpr std::uint64_t entries_per_mib = 32768;

  pawn_structure_hash_table() = default;
  ~pawn_structure_hash_table();
  pawn_structure_hash_table(const pawn_structure_hash_table&) = delete;
  pawn_structure_hash_table& operator=(const pawn_structure_hash_table&) = delete;

  // (Re)allocates when the size changes or clear is set, halving the size while the system
  // refuses the memory. Returns whether a table exists afterwards.
  bool set_size(std::uint64_t size_mib, bool clear);
  // Writes zeros over the part-th of parts shares of the entries, mapping their pages (as the
  // transposition table does, between searches).
  void clear_share(unsigned part, unsigned parts);

  // Scores are each colour's own view; passed holds the passed pawns of both colours.
  // A table without entries always misses.
  bool lookup(std::uint64_t key, score& white_score, score& black_score, bitboard& passed) const;
  void store(std::uint64_t key, score white_score, score black_score, bitboard passed);

  // Starts loading the slot of a pawn structure about to be evaluated, so that its lookup waits
  // less for memory.
  void prefetch(std::uint64_t key) const {
    if (has_entries()) __builtin_prefetch(&slot(key));
  }

  bool has_entries() const { return entries_ != nullptr; }
  std::uint64_t entry_count() const { return entry_count_; }
  std::uint64_t size_mib() const { return size_mib_; }

 private:
  struct entry {
    std::uint64_t check;  // key ^ data ^ passed
    std::uint64_t data;  // white mg, black mg, white eg, black eg: 16 bits each from bit 0
    std::uint64_t passed;
    std::uint64_t unused;
  };
  static_assert(sizeof(entry) == 32);

  // key * count / 2^64: any count, without a division.
  entry& slot(std::uint64_t key) const { return entries_[multiply_high(key, entry_count_)]; }
  void release();

  entry* entries_ = nullptr;
  std::uint64_t entry_count_ = 0;
  std::uint64_t size_mib_ = 0;
};

struct pawn_structure_hash_table_stats {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

// The pawn table as one evaluating thread reads it: the shared entries (none: nothing is cached)
// and that thread's own counts, so that no two threads ever write one counter; and the thread's
// own king-shield cache (none: every shield is computed).
struct pawn_table_access {
  pawn_structure_hash_table* table;
  pawn_structure_hash_table_stats& counts;
  pawn_shield_cache* shields = nullptr;
};

}  // namespace varnik
