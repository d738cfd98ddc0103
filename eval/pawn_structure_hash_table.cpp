/*
 * Remembers pawn structure results in a table that search threads share without locking. Scores
 * are packed into one word, the passed set is a second, and a third ties both to the key, so a
 * lookup can reject a mismatched slot. set_size must have obtained memory first; without entries,
 * lookups miss and stores do nothing.
 */
#include "eval/pawn_structure_hash_table.h"

#include "platform/page_memory.h"
#include "platform/relaxed_word.h"

namespace varnik {

namespace {

// The unsigned casts stop a negative value's sign bits from spilling into its neighbour: -1 takes
// just 0xFFFF. From bit 0 up, the packed word holds white mg, black mg, white eg, black eg.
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
  // size_mib_ is the size obtained, not requested: after 64 fell back to 32, asking for 64 again
  // frees the table and retries.
  if (size_mib != size_mib_ || clear) {
    release();
    size_mib_ = size_mib;
  }
  while (entries_ == nullptr && size_mib_ != 0) {
    void* block = page_aligned_alloc(size_mib_ * bytes_per_mib);
    if (block != nullptr) {
      // A fresh anonymous mapping is already zero; clear_share commits its pages.
      entries_ = static_cast<entry*>(block);
      entry_count_ = size_mib_ * entries_per_mib;
    } else {
      // Halving ends at 0, where the loop stops and the result is false.
      size_mib_ /= 2;
    }
  }
  return entries_ != nullptr;
}

void pawn_structure_hash_table::clear_share(unsigned part, unsigned parts) {
  varnik::clear_share(entries_, entry_count_ * sizeof(entry), part, parts);
}

// Slots are shared by the search threads without locks, each word read and written whole; the
// check word catches torn slots.
bool pawn_structure_hash_table::lookup(std::uint64_t key, score& white_score, score& black_score,
                                       bitboard& passed) const {
  if (!has_entries()) return false;
  const entry& e = slot(key);
  const std::uint64_t check = relaxed_load(e.check);
  const std::uint64_t data = relaxed_load(e.data);
  const std::uint64_t passed_set = relaxed_load(e.passed);
  // If words come from two different stores, the XOR will almost surely miss the key. Outputs stay
  // untouched on a miss.
  if ((check ^ data ^ passed_set) != key) return false;
  white_score = score(field(data, 0), field(data, 32));
  black_score = score(field(data, 16), field(data, 48));
  passed = passed_set;
  return true;
}

void pawn_structure_hash_table::store(std::uint64_t key, score white_score, score black_score, bitboard passed) {
  if (!has_entries()) return;
  entry& e = slot(key);
  const std::uint64_t data = pack(white_score, black_score);
  // The previous occupant is overwritten unconditionally.
  relaxed_store(e.data, data);
  relaxed_store(e.passed, passed);
  relaxed_store(e.check, key ^ data ^ passed);
}

}  // namespace varnik
