#include "search/transposition_table.h"

#include <iostream>

#include "chess/make_move.h"
#include "chess/position.h"
#include "chess/score_bounds.h"
#include "movegen/check_map.h"
#include "movegen/move_validity.h"
#include "platform/page_memory.h"
#include "platform/relaxed_word.h"

namespace varnik {
namespace {

constexpr std::uint64_t one_mib = 1024 * 1024;
constexpr std::uint64_t smallest_table_bytes = transposition_table::min_size_mb * one_mib;
constexpr std::uint64_t eval_mask = 0xffff;

// Slots are shared by every search thread without locks: each word is read and written whole,
// so a slot can only tear between its two words, which the key check catches.
// Counts of callers without a record of their own may get lost in a race.
static_assert(relaxed_word_ref::is_always_lock_free, "table words must be read and written whole");

unsigned entry_age(std::uint64_t data) { return static_cast<unsigned>(data & 0xff); }
unsigned entry_depth(std::uint64_t data) { return static_cast<unsigned>((data >> 8) & 0x1ff); }
move entry_move(std::uint64_t data) { return static_cast<move>((data >> 17) & 0xffff); }
int entry_bound(std::uint64_t data) { return static_cast<int>((data >> 33) & 3); }
std::int16_t entry_score(std::uint64_t data) { return static_cast<std::int16_t>((data >> 35) & 0xffff); }

constexpr std::uint64_t move_field = std::uint64_t{0xffff} << 17;

std::uint64_t make_data(unsigned age, unsigned depth, int bound, std::int16_t score) {
  const std::uint64_t signed_score = static_cast<std::uint64_t>(static_cast<std::int64_t>(score));
  return age | (std::uint64_t{depth} << 8) | (static_cast<std::uint64_t>(bound) << 33) | (signed_score << 35);
}
std::uint64_t with_move(std::uint64_t data, move m) { return (data & ~move_field) | (std::uint64_t{m} << 17); }

std::uint64_t make_key(std::uint64_t hash, std::uint64_t data, std::int16_t eval) {
  return ((hash ^ data) & ~eval_mask) | static_cast<std::uint16_t>(eval);
}
bool matches(std::uint64_t data, std::uint64_t key, std::uint64_t hash) {
  return ((data ^ key ^ hash) & ~eval_mask) == 0;
}

// Mate scores count from the root in the search and from the node in the table.
std::int16_t to_table(std::int16_t score, std::uint8_t ply) {
  if (score > mate_score_threshold) return static_cast<std::int16_t>(score + ply);
  if (score < -mate_score_threshold) return static_cast<std::int16_t>(score - ply);
  return score;
}
std::int16_t from_table(std::int16_t score, std::uint8_t ply) {
  if (score > mate_score_threshold) return static_cast<std::int16_t>(score - ply);
  if (score < -mate_score_threshold) return static_cast<std::int16_t>(score + ply);
  return score;
}

}  // namespace

transposition_table::~transposition_table() { release(); }

void transposition_table::release() {
  page_aligned_free(data_);
  data_ = nullptr;
  size_bytes_ = 0;
  bucket_count_ = 0;
}

bool transposition_table::init(std::uint32_t size_mb) {
  if (size_mb != size_mb_) {
    release();
    size_mb_ = size_mb;
  }
  std::uint64_t trying_mb = size_mb;
  bool failed = false;
  while (data_ == nullptr && trying_mb != 0) {
    std::uint64_t bytes = smallest_table_bytes;
    while (bytes * 2 <= trying_mb * one_mib) bytes *= 2;
    data_ = static_cast<tt_entry*>(page_aligned_alloc(bytes));
    if (data_ == nullptr) {
      failed = true;
      trying_mb /= 2;
      continue;
    }
    size_bytes_ = bytes;
    bucket_count_ = bytes / 64;
  }
  if (data_ == nullptr) {
    std::cerr << "Transposition table has no memory (" << size_mb << " MiB asked for); searching without it"
              << std::endl;
  } else if (failed) {
    std::cerr << "Transposition table reduced to " << size_bytes_ / one_mib << " MiB (" << size_mb
              << " MiB asked for)" << std::endl;
  }
  return data_ != nullptr;
}

int transposition_table::lookup(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t alpha,
                                std::int16_t beta, std::int16_t& score, move& best_move, std::int16_t& eval,
                                transposition_table_stats* counts) {
  if (data_ == nullptr) return bound_none;
  transposition_table_stats& tally = counts != nullptr ? *counts : counts_;
  tt_entry* bucket = bucket_of(hash);
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t data = relaxed_load(bucket[i].data);
    const std::uint64_t key = relaxed_load(bucket[i].key);
    if (!matches(data, key, hash)) continue;

    eval = static_cast<std::int16_t>(key & eval_mask);
    best_move = entry_move(data);
    if (entry_depth(data) >= depth) {
      const std::int16_t stored = from_table(entry_score(data), ply);
      score = stored;
      const int bound = entry_bound(data);
      if (bound == bound_exact || (bound == bound_lower && stored >= beta) ||
          (bound == bound_upper && stored <= alpha)) {
        relaxed_increment(tally.hits);
        return bound;
      }
    }
    relaxed_increment(best_move != no_move ? tally.best_moves : tally.misses);
    return bound_none;
  }
  relaxed_increment(tally.misses);
  return bound_none;
}

void transposition_table::store(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t score,
                                std::int16_t alpha, std::int16_t beta, move best_move, std::uint8_t age,
                                std::int16_t eval, transposition_table_stats* counts) {
  if (data_ == nullptr) return;
  const int bound = score >= beta ? bound_lower : score <= alpha ? bound_upper : bound_exact;
  // Depths beyond the nine-bit field would run into the move bits.
  const unsigned stored_depth = depth > max_depth ? max_depth : depth;
  const std::uint64_t data = make_data(age, stored_depth, bound, to_table(score, ply));

  tt_entry* bucket = bucket_of(hash);
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t old_data = relaxed_load(bucket[i].data);
    if (!matches(old_data, relaxed_load(bucket[i].key), hash)) continue;
    const std::uint64_t new_data = with_move(data, best_move != no_move ? best_move : entry_move(old_data));
    relaxed_store(bucket[i].data, new_data);
    relaxed_store(bucket[i].key, make_key(hash, new_data, eval));
    return;
  }

  // Entries of earlier searches go first, the shallowest of them; else the shallowest of all.
  int victim = -1;
  unsigned smallest = max_depth;
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t old_data = relaxed_load(bucket[i].data);
    if (entry_age(old_data) != age && entry_depth(old_data) < smallest) {
      smallest = entry_depth(old_data);
      victim = static_cast<int>(i);
    }
  }
  if (victim < 0) {
    smallest = max_depth;
    for (unsigned i = 0; i < slots_per_bucket; ++i) {
      const unsigned old_depth = entry_depth(relaxed_load(bucket[i].data));
      if (old_depth < smallest) {
        smallest = old_depth;
        victim = static_cast<int>(i);
      }
    }
  }
  // Every slot at the deepest possible depth: the strict rule picks none; take the first.
  if (victim < 0) victim = 0;

  tt_entry& slot = bucket[victim];
  const bool was_empty = relaxed_load(slot.key) == 0;
  const std::uint64_t new_data = with_move(data, best_move);
  relaxed_store(slot.data, new_data);
  relaxed_store(slot.key, make_key(hash, new_data, eval));
  transposition_table_stats& tally = counts != nullptr ? *counts : counts_;
  relaxed_increment(was_empty ? tally.entries : tally.index_collisions);
}

transposition_table_stats transposition_table::take_stats(bool reset) {
  transposition_table_stats stats;
  stats.entries = relaxed_load(counts_.entries);
  stats.hits = relaxed_load(counts_.hits);
  stats.best_moves = relaxed_load(counts_.best_moves);
  stats.misses = relaxed_load(counts_.misses);
  stats.index_collisions = relaxed_load(counts_.index_collisions);
  if (reset) {
    relaxed_store(counts_.hits, 0);
    relaxed_store(counts_.best_moves, 0);
    relaxed_store(counts_.misses, 0);
    relaxed_store(counts_.index_collisions, 0);
  }
  return stats;
}

void transposition_table::add_counts(const transposition_table_stats& counts) {
  relaxed_store(counts_.entries, relaxed_load(counts_.entries) + counts.entries);
  relaxed_store(counts_.hits, relaxed_load(counts_.hits) + counts.hits);
  relaxed_store(counts_.best_moves, relaxed_load(counts_.best_moves) + counts.best_moves);
  relaxed_store(counts_.misses, relaxed_load(counts_.misses) + counts.misses);
  relaxed_store(counts_.index_collisions, relaxed_load(counts_.index_collisions) + counts.index_collisions);
}

unsigned transposition_table::get_pv(const position& after_first, move first_move, move* line, unsigned max_length) {
  unsigned length = 0;
  if (max_length == 0 || first_move == no_move) {
    line[0] = no_move;
    return 0;
  }
  line[length++] = first_move;
  position current = after_first;
  while (length < max_length) {
    std::int16_t score = 0;
    std::int16_t eval = 0;
    move next = no_move;
    lookup(current.hash, 0, 0, -score_infinite, score_infinite, score, next, eval);
    if (next == no_move || !is_valid_move(current, next, calculate_check_map(current))) break;
    line[length++] = next;
    apply_move(current, next);
  }
  line[length] = no_move;
  return length;
}

void transposition_table::put_pv(const position& after_first, const move* line, std::uint8_t age) {
  if (line[0] == no_move) return;
  position current = after_first;
  for (unsigned index = 1; line[index] != no_move; ++index) {
    const move wanted = line[index];
    // A line that no longer fits the position is not written on.
    if (!is_valid_move(current, wanted, calculate_check_map(current))) return;
    std::int16_t score = 0;
    std::int16_t eval = 0;
    move stored = no_move;
    lookup(current.hash, 0, 0, -score_infinite, score_infinite, score, stored, eval);
    if (stored != wanted) store(current.hash, 0, static_cast<std::uint8_t>(index), 0, 0, 0, wanted, age, score_unknown_eval);
    apply_move(current, wanted);
  }
}

}  // namespace varnik
