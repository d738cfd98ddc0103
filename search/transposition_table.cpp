/*
 * Packs each search result into the two words of a slot and finds it again by hash. The small
 * functions at the top build and split those words; store writes through them and probe reads
 * through them, so both depend on the same shifts and widths. A store settles the data word first,
 * move included, and derives the key word from it, because a probe accepts a slot only when both
 * words agree with the hash. init provides the memory; without it probes miss and stores do
 * nothing.
 */
#include "search/transposition_table.h"

#include <algorithm>
#include <iostream>

#include "chess/score_bounds.h"
#include "platform/page_memory.h"
#include "platform/relaxed_word.h"
#include "shell/config.h"

namespace varnik {
namespace {

constexpr std::uint64_t smallest_table_bytes = transposition_table::min_size_mb * bytes_per_mib;
constexpr std::uint64_t bucket_bytes = transposition_table::slots_per_bucket * sizeof(tt_entry);
constexpr std::uint64_t in_use_sample_slots = 1000;
// Memory the table leaves to the system and to other programs.
constexpr std::uint64_t least_memory_left_mib = 1024;
constexpr std::uint64_t memory_left_divisor = 4;

// The data word's fields, each starting where the one before ends.
constexpr unsigned age_width = 8;
constexpr unsigned depth_width = 9;
constexpr unsigned move_width = 16;
constexpr unsigned bound_width = 2;
constexpr unsigned score_width = 16;  // stored signed: the word's bits above it repeat its sign
constexpr unsigned age_shift = 0;
constexpr unsigned depth_shift = age_shift + age_width;
constexpr unsigned move_shift = depth_shift + depth_width;
constexpr unsigned bound_shift = move_shift + move_width;
constexpr unsigned score_shift = bound_shift + bound_width;
static_assert(score_shift + score_width <= 64, "the score fits the data word");

// The key word: the check bits, then the static evaluation in the top bits.
constexpr unsigned eval_width = 16;
constexpr unsigned eval_shift = 64 - eval_width;

// The width must stay below 64, where the shift would be undefined; low_bits(9) is 511.
constexpr std::uint64_t low_bits(unsigned width) { return (std::uint64_t{1} << width) - 1; }
constexpr std::uint64_t move_field = low_bits(move_width) << move_shift;
constexpr std::uint64_t check_bits = low_bits(eval_shift);
static_assert(low_bits(depth_width) == transposition_table::max_depth, "the depth field holds the deepest entry");

// Slots are shared by every search thread without locks: each word is read and written whole,
// so a slot can only tear between its two words, which the key check catches.
static_assert(relaxed_word_ref::is_always_lock_free, "table words must be read and written whole");

unsigned entry_age(std::uint64_t data) { return static_cast<unsigned>((data >> age_shift) & low_bits(age_width)); }
unsigned entry_depth(std::uint64_t data) {
  return static_cast<unsigned>((data >> depth_shift) & low_bits(depth_width));
}
move entry_move(std::uint64_t data) { return static_cast<move>((data >> move_shift) & low_bits(move_width)); }
int entry_bound(std::uint64_t data) { return static_cast<int>((data >> bound_shift) & low_bits(bound_width)); }
// The mask drops the repeated sign bits and the cast to 16 bits brings the sign back: -24 is held
// as 0xFFE8 and reads as -24 again.
std::int16_t entry_score(std::uint64_t data) {
  return static_cast<std::int16_t>((data >> score_shift) & low_bits(score_width));
}
std::int16_t entry_eval(std::uint64_t key) { return static_cast<std::int16_t>(key >> eval_shift); }

// Leaves the move field zero for with_move to fill. Nothing is masked here, so the caller keeps
// depth within nine bits and bound within two; age 55 and depth 23 give 55 + 23 * 256 = 5943 in
// the low 17 bits.
std::uint64_t make_data(unsigned age, unsigned depth, int bound, std::int16_t score) {
  const std::uint64_t signed_score = static_cast<std::uint64_t>(static_cast<std::int64_t>(score));
  return (std::uint64_t{age} << age_shift) | (std::uint64_t{depth} << depth_shift) |
         (static_cast<std::uint64_t>(bound) << bound_shift) | (signed_score << score_shift);
}
std::uint64_t with_move(std::uint64_t data, move m) { return (data & ~move_field) | (std::uint64_t{m} << move_shift); }

// Needs the final data word: changing data afterwards, even its move alone, makes the slot fail
// matches.
std::uint64_t make_key(std::uint64_t hash, std::uint64_t data, std::int16_t eval) {
  return ((hash ^ data) & check_bits) | (std::uint64_t{static_cast<std::uint16_t>(eval)} << eval_shift);
}
bool matches(std::uint64_t data, std::uint64_t key, std::uint64_t hash) {
  return ((data ^ key ^ hash) & check_bits) == 0;
}

// Mate scores count from the root in the search and from the node in the table.
std::int16_t to_table(std::int16_t score, std::uint8_t ply) {
  return static_cast<std::int16_t>(score_from_ply(score, ply));
}
std::int16_t from_table(std::int16_t score, std::uint8_t ply) {
  return static_cast<std::int16_t>(score_from_ply(score, -static_cast<int>(ply)));
}

}  // namespace

// With 16384 MiB physical and 6000 available, 4096 are kept, which allows 12288, but the available
// memory less 1024 lowers the cap to 4976.
std::uint64_t table_memory_cap_mib(std::uint64_t physical_mib, std::uint64_t available_mib) {
  const std::uint64_t smallest = transposition_table::min_size_mb;
  const std::uint64_t kept = std::max(physical_mib / memory_left_divisor, least_memory_left_mib);
  // Compared before subtracting, since an unsigned difference below zero would wrap to a huge cap.
  std::uint64_t cap = physical_mib > kept ? physical_mib - kept : smallest;
  if (available_mib != 0)
    cap = std::min(cap, available_mib > least_memory_left_mib ? available_mib - least_memory_left_mib : smallest);
  return std::max(cap, smallest);
}

transposition_table::~transposition_table() { release(); }

// Zeroes the counts with the pointer, so that capacity() and the in-use sample read 0 until init
// succeeds again. It also runs while data_ is still null, from the first init.
void transposition_table::release() {
  page_aligned_free(data_);
  data_ = nullptr;
  size_bytes_ = 0;
  bucket_count_ = 0;
}

// size_mb_ records the size asked for, not the size obtained. Repeating a request therefore keeps
// a reduced table as it is, but tries again when the last attempt got no memory; size 0 frees the
// table and returns false.
bool transposition_table::init(std::uint32_t size_mb) {
  if (size_mb != size_mb_) {
    release();
    size_mb_ = size_mb;
  }
  std::uint64_t trying_mb = size_mb;
  bool capped = false;
  // Skipped when a table is kept, and when the physical memory is unknown (0), as no cap can be
  // worked out then.
  if (data_ == nullptr && size_mb != 0 && physical_memory_mib() != 0) {
    const std::uint64_t cap = table_memory_cap_mib(physical_memory_mib(), available_memory_mib());
    capped = trying_mb > cap;
    if (capped) trying_mb = cap;
  }
  bool failed = false;
  while (data_ == nullptr && trying_mb != 0) {
    const std::uint64_t bytes = std::max(trying_mb * bytes_per_mib, smallest_table_bytes);
    data_ = static_cast<tt_entry*>(page_aligned_alloc(bytes));
    if (data_ == nullptr) {
      failed = true;
      // Ends at zero after the last refusal: a request for 16 tries 16, 8 and 4 MiB, then 4 twice
      // more for the halves 2 and 1, which the minimum raises.
      trying_mb /= 2;
      continue;
    }
    size_bytes_ = bytes;
    // Need not be a power of two, because bucket_of scales the hash by multiplication instead of
    // masking it; 4 MiB give 65536 buckets.
    bucket_count_ = bytes / bucket_bytes;
  }
  if (data_ == nullptr) {
    std::cerr << "Transposition table has no memory (" << size_mb << " MiB asked for); searching without it"
              << std::endl;
  } else if (failed) {
    std::cerr << "Transposition table reduced to " << size_bytes_ / bytes_per_mib << " MiB (" << size_mb
              << " MiB asked for)" << std::endl;
  } else if (capped) {
    std::cerr << "Transposition table limited to " << size_bytes_ / bytes_per_mib << " MiB: " << size_mb
              << " MiB is more than this machine can hold" << std::endl;
  }
  return data_ != nullptr;
}

void transposition_table::clear_share(unsigned part, unsigned parts) {
  // The qualified name reaches the free function, which the member of the same name hides.
  varnik::clear_share(data_, size_bytes_, part, parts);
}

tt_probe transposition_table::probe(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply, std::int16_t alpha,
                                    std::int16_t beta) const {
  tt_probe found;
  if (data_ == nullptr) return found;
  const tt_entry* bucket = bucket_of(hash);
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t data = relaxed_load(bucket[i].data);
    const std::uint64_t key = relaxed_load(bucket[i].key);
    if (!matches(data, key, hash)) continue;

    found.found = true;
    found.eval = entry_eval(key);
    found.best_move = entry_move(data);
    // Too shallow for its score: the caller gets move and evaluation, with score 0 and bound_none.
    if (entry_depth(data) < depth) return found;
    // Converted before the window test, because alpha and beta count mates from the root as the
    // search does.
    const std::int16_t stored = from_table(entry_score(data), ply);
    found.score = stored;
    const int bound = entry_bound(data);
    // A lower bound of 556 settles the window (-123, 99), as 556 >= 99, but not (-123, 1000); the
    // score is then still handed out, with bound_none.
    const bool usable =
        bound == bound_exact || (bound == bound_lower && stored >= beta) || (bound == bound_upper && stored <= alpha);
    if (usable) found.bound = bound;
    return found;
  }
  return found;
}

tt_store_result transposition_table::store(std::uint64_t hash, std::uint16_t depth, std::uint8_t ply,
                                           std::int16_t score, std::int16_t alpha, std::int16_t beta, move best_move,
                                           std::uint8_t age, std::int16_t eval) {
  if (data_ == nullptr) return tt_store_result::nothing;
  // A score at or outside the window only limits the true value: 556 against beta 99 is a lower
  // bound, against beta 1000 and alpha -123 it is exact.
  const int bound = score >= beta ? bound_lower : score <= alpha ? bound_upper : bound_exact;
  // Depths beyond the nine-bit field would run into the move bits.
  const unsigned stored_depth = depth > max_depth ? max_depth : depth;
  const std::uint64_t data = make_data(age, stored_depth, bound, to_table(score, ply));

  tt_entry* bucket = bucket_of(hash);
  // Looks for the position itself before choosing a victim, so that it does not take a second slot
  // of the bucket. A match is rewritten even when the new depth is smaller.
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t old_data = relaxed_load(bucket[i].data);
    if (!matches(old_data, relaxed_load(bucket[i].key), hash)) continue;
    const std::uint64_t new_data = with_move(data, best_move != no_move ? best_move : entry_move(old_data));
    relaxed_store(bucket[i].data, new_data);
    relaxed_store(bucket[i].key, make_key(hash, new_data, eval));
    return tt_store_result::same_position;
  }

  // Entries of earlier searches go first, the shallowest of them; else the shallowest of all.
  int victim = -1;
  // For age 55 and slots of age/depth 55/10, 54/30, 54/20 and 55/5, this pass takes 54/20,
  // although 55/5 is shallower. Equal depths leave the first slot chosen.
  unsigned smallest = max_depth;
  for (unsigned i = 0; i < slots_per_bucket; ++i) {
    const std::uint64_t old_data = relaxed_load(bucket[i].data);
    if (entry_age(old_data) != age && entry_depth(old_data) < smallest) {
      smallest = entry_depth(old_data);
      victim = static_cast<int>(i);
    }
  }
  // Reached when no slot of another age lies below max_depth; age no longer counts from here on.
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
  // Must be read before the stores below overwrite the key; it only decides the result reported to
  // the caller.
  const bool was_empty = relaxed_load(slot.key) == 0;
  const std::uint64_t new_data = with_move(data, best_move);
  relaxed_store(slot.data, new_data);
  relaxed_store(slot.key, make_key(hash, new_data, eval));
  return was_empty ? tt_store_result::empty_slot : tt_store_result::other_position;
}

unsigned transposition_table::permille_in_use(std::uint8_t age) const {
  // The smallest table already has 262144 slots, so the sample is 1000 slots, or 0 without memory,
  // where returning early avoids a division by zero.
  const std::uint64_t sampled = std::min(in_use_sample_slots, capacity());
  if (sampled == 0) return 0;
  std::uint64_t in_use = 0;
  for (std::uint64_t i = 0; i < sampled; ++i) {
    // An empty slot is all zero; its age field would read as age 0.
    if (relaxed_load(data_[i].key) != 0 && entry_age(relaxed_load(data_[i].data)) == age) ++in_use;
  }
  return static_cast<unsigned>(in_use * 1000 / sampled);
}

}  // namespace varnik
