#pragma once
// Cache of the pawn-structure terms, keyed by the pawn hash and shared by all search threads
// without locks: a slot torn by two writers fails its check word and reads as a miss.
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/score.h"

namespace varnik {

struct pawn_structure_hash_table_stats {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

class pawn_structure_hash_table {
 public:
  pawn_structure_hash_table() = default;
  // A search thread's handle on a shared table: it probes and fills the shared entries but
  // counts its hits and misses itself, so that threads never write a shared counter.
  explicit pawn_structure_hash_table(pawn_structure_hash_table& shared) : shared_(&shared) {}
  ~pawn_structure_hash_table();
  pawn_structure_hash_table(const pawn_structure_hash_table&) = delete;
  pawn_structure_hash_table& operator=(const pawn_structure_hash_table&) = delete;

  // On the shared table only, not on a handle. (Re)allocates when the size changes or clear
  // is set, halving the size while the system refuses the memory. Returns whether a table
  // exists afterwards.
  bool set_size(std::uint64_t size_mib, bool clear);

  // Scores are each colour's own view; passed holds the passed pawns of both colours.
  // A table without entries always misses.
  bool lookup(std::uint64_t key, score& white_score, score& black_score, bitboard& passed);
  void store(std::uint64_t key, score white_score, score black_score, bitboard passed);

  // Hits and misses so far; with reset both start again from 0.
  pawn_structure_hash_table_stats take_stats(bool reset);
  // Adds a handle's counts to this table's; not while the handle's thread searches.
  void add_counts(const pawn_structure_hash_table_stats& counts);

  bool has_entries() const { return shared_->entries_ != nullptr; }
  std::uint64_t entry_count() const { return shared_->entry_count_; }
  std::uint64_t size_mib() const { return shared_->size_mib_; }

  static constexpr std::uint64_t entries_per_mib = 32768;

 private:
  struct entry {
    std::uint64_t check;  // key ^ data ^ passed
    std::uint64_t data;   // white mg, black mg, white eg, black eg: 16 bits each from bit 0
    std::uint64_t passed;
    std::uint64_t unused;
  };
  static_assert(sizeof(entry) == 32);

  entry& slot(std::uint64_t key) const { return shared_->entries_[key % shared_->entry_count_]; }
  void release();

  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  entry* entries_ = nullptr;
  std::uint64_t entry_count_ = 0;
  std::uint64_t size_mib_ = 0;
  pawn_structure_hash_table* shared_ = this;  // the table holding the entries
};

}  // namespace varnik
