#include "eval/pawn_structure_hash_table.h"

#include <atomic>

#include "search/page_memory.h"

namespace varnik {

namespace {

constexpr std::uint64_t bytes_per_mib = 1048576;

// Relaxed atomic access compiles to plain loads and stores; it only keeps concurrent
// readers and writers of one slot well-defined. The check word catches torn slots. Where
// 64-bit atomics would need a lock, plain access is used: a torn word fails the check too.
using word_ref = std::atomic_ref<std::uint64_t>;

std::uint64_t load(const std::uint64_t& word) {
  if constexpr (word_ref::is_always_lock_free) {
    return word_ref(const_cast<std::uint64_t&>(word)).load(std::memory_order_relaxed);
  } else {
    return word;
  }
}
void save(std::uint64_t& word, std::uint64_t value) {
  if constexpr (word_ref::is_always_lock_free) {
    word_ref(word).store(value, std::memory_order_relaxed);
  } else {
    word = value;
  }
}
// Statistics only: increments from several callers without a handle of their own may get lost.
void count(std::uint64_t& counter) { save(counter, load(counter) + 1); }

std::uint64_t half(score s_white, score s_black, bool endgame) {
  const auto w = static_cast<std::uint16_t>(endgame ? s_white.eg : s_white.mg);
  const auto b = static_cast<std::uint16_t>(endgame ? s_black.eg : s_black.mg);
  return std::uint64_t{w} | (std::uint64_t{b} << 16);
}

std::uint64_t pack(score white_score, score black_score) {
  return half(white_score, black_score, false) | (half(white_score, black_score, true) << 32);
}

std::int16_t field(std::uint64_t data, unsigned shift) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> shift));
}

}  // namespace

pawn_structure_hash_table::~pawn_structure_hash_table() { release(); }

void pawn_structure_hash_table::release() {
  page_aligned_free(entries_);
  entries_ = nullptr;
  entry_count_ = 0;
}

bool pawn_structure_hash_table::set_size(std::uint64_t size_mib, bool clear) {
  if (size_mib != size_mib_ || clear) {
    release();
    size_mib_ = size_mib;
  }
  while (entries_ == nullptr && size_mib_ != 0) {
    void* block = page_aligned_alloc(size_mib_ * bytes_per_mib);
    if (block != nullptr) {
      // A fresh anonymous mapping is already zero: writing it would only commit every page.
      entries_ = static_cast<entry*>(block);
      entry_count_ = size_mib_ * entries_per_mib;
    } else {
      size_mib_ /= 2;
    }
  }
  return entries_ != nullptr;
}

bool pawn_structure_hash_table::lookup(std::uint64_t key, score& white_score, score& black_score, bitboard& passed) {
  if (has_entries()) {
    const entry& e = slot(key);
    const std::uint64_t check = load(e.check);
    const std::uint64_t data = load(e.data);
    const std::uint64_t passed_set = load(e.passed);
    if ((check ^ data ^ passed_set) == key) {
      white_score = score(field(data, 0), field(data, 32));
      black_score = score(field(data, 16), field(data, 48));
      passed = passed_set;
      count(hits_);
      return true;
    }
  }
  count(misses_);
  return false;
}

void pawn_structure_hash_table::store(std::uint64_t key, score white_score, score black_score, bitboard passed) {
  if (!has_entries()) return;
  entry& e = slot(key);
  const std::uint64_t data = pack(white_score, black_score);
  save(e.data, data);
  save(e.passed, passed);
  save(e.check, key ^ data ^ passed);
}

pawn_structure_hash_table_stats pawn_structure_hash_table::take_stats(bool reset) {
  const pawn_structure_hash_table_stats stats{load(hits_), load(misses_)};
  if (reset) {
    save(hits_, 0);
    save(misses_, 0);
  }
  return stats;
}

void pawn_structure_hash_table::add_counts(const pawn_structure_hash_table_stats& counts) {
  save(hits_, load(hits_) + counts.hits);
  save(misses_, load(misses_) + counts.misses);
}

}  // namespace varnik
