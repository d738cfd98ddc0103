#pragma once
// The hash table of search results shared by every search thread, without locks.
//
// A bucket is one 64-byte cache line of four slots; a slot is a data word then a key word:
//
//   data bits  0-7   age: the search that wrote the entry
//              8-16  depth, six units a ply
//             17-32  best move
//             33-34  bound
//             35-63  score, signed (the bits above its 16 repeat its sign)
//   key  bits  0-47  the hash's low 48 bits ^ the data word's
//             48-63  static evaluation
//
// The bucket comes from the hash's top bits (hash * buckets / 2^64), the check from its low 48:
// the positions of one bucket already agree in their top bits, so the check spends few of them,
// none up to 2^16 buckets (4 MiB) and one more for each doubling beyond. A slot matches a hash
// when (data ^ key ^ hash) is zero in the check bits, so a slot torn by two writers reads as
// another position, never as a foreign move. The table only stores and probes: its users count
// their probes themselves.
#include <cstdint>

#include "chess/move.h"
#include "chess/score_bounds.h"
#include "platform/multiply_high.h"

namespace varnik {

enum bound_type : int { bound_none = 0, bound_lower = 1, bound_upper = 2, bound_exact = 3 };

struct tt_entry {
  std::uint64_t data;
  std::uint64_t key;
};
static_assert(sizeof(tt_entry) == 16);

// What a probe found for a position.
struct tt_probe {
  bool found = false;  // the position has an entry
  int bound = bound_none;  // the entry's bound when it is usable for the window; bound_none: not
  std::int16_t score = 0;  // the entry's score when the entry is deep enough, else 0
  move best_move = no_move;  // the entry's move and static evaluation, whatever its depth
  std::int16_t eval = score_unknown_eval;
};

// What a store did: nothing (no memory), rewrote the slot of the same position, filled an empty
// slot, or took the slot of another position.
enum class tt_store_result { nothing, same_position, empty_slot, other_position };

// The largest table the machine holds without stalling (MiB): the physical memory less a quarter
// of it or 1 GiB, whichever is more, and no more than the memory available now less 1 GiB
// (available 0: not known). Never below the smallest table.
std::uint64_t table_memory_cap_mib(std::uint64_t physical_mib, std::uint64_t available_mib);

class transposition_table {
 public:
  static constexpr unsigned slots_per_bucket = 4;
  static constexpr std::uint16_t max_depth = 511;  // the depth field has nine bits
  static constexpr std::uint32_t min_size_mb = 4;  // no table is smaller, whatever size is asked for

  transposition_table() = default;
  ~transposition_table();
  transposition_table(const transposition_table&) = delete;
  transposition_table& operator=(const transposition_table&) = delete;

  // Sizes the table to size_mb MiB, at least 4, cut to what the machine holds
  // (table_memory_cap_mib, with a line on standard error when that cuts it) and halved while the
  // system refuses the mapping; an unchanged size keeps table and contents. Returns whether the
  // table has memory. The memory is mapped, not yet touched. Not during a search.
  bool init(std::uint32_t size_mb);
  // Writes zeros over the part-th of parts shares of the table: the first write of each page
  // maps it, so every processor does this at once, between searches, before any clock runs.
  void clear_share(unsigned part, unsigned parts);

  // The position's entry for a search of depth at ply with the window (alpha, beta). Move and eval
  // are handed out whenever the position is found, even when the entry is too shallow; the score
  // only when deep enough.
  tt_probe probe(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t alpha,
                 std::int16_t beta) const;

  // alpha and beta are the window the node was searched with; they give the bound type.
  // move 0 keeps the move an entry of the same position already holds.
  tt_store_result store(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t score,
                        std::int16_t alpha, std::int16_t beta, move best_move, std::uint8_t age, std::int16_t eval);

  // Permille of the first slots (a fixed sample, cheap enough for every report) that hold an
  // entry of this age; 0 without memory.
  unsigned permille_in_use(std::uint8_t age) const;

  // Asks the processor to start loading the position's bucket, so that a probe soon after waits
  // less for memory.
  void prefetch(std::uint64_t hash) const {
    if (data_ != nullptr) __builtin_prefetch(bucket_of(hash));
  }

  std::uint64_t capacity() const { return bucket_count_ * slots_per_bucket; }
  bool has_memory() const { return data_ != nullptr; }
  std::uint64_t size_bytes() const { return size_bytes_; }
  std::uint32_t size_mb() const { return size_mb_; }

 private:
  tt_entry* bucket_of(std::uint64_t hash) const {
    return data_ + multiply_high(hash, bucket_count_) * slots_per_bucket;
  }
  void release();

  std::uint64_t size_bytes_ = 0;
  std::uint64_t bucket_count_ = 0;
  tt_entry* data_ = nullptr;
  std::uint32_t size_mb_ = 0;
};

}  // namespace varnik
