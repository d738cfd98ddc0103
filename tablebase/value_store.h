#pragma once
// One compressed array of values inside a table file. The values come in blocks of a fixed size
// in bytes, each a stream of prefix codes (canonical, longest codes first in value order) whose
// symbols stand for a value or a pair of other symbols. A sparse index gives, every 2^index_bits
// entries, the block and the entry's place in it; a table of block lengths walks from there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnik::tb {

struct value_store {
  std::uint8_t flags = 0;  // the descriptor's first byte; distance tables keep their flags in it
  bool single = false;  // every entry holds single_value (no blocks)
  std::uint8_t single_value = 0;

  std::uint64_t entries = 0;
  unsigned index_bits = 0;
  unsigned block_bits = 0;  // a block holds 2^block_bits bytes
  std::uint32_t blocks = 0;
  std::uint64_t length_entries = 0;  // of the block-length table (may exceed blocks)
  unsigned min_code_bits = 0;
  unsigned max_code_bits = 0;
  std::vector<std::uint64_t> first_code;  // per code length from the shortest, left-aligned
  std::vector<std::uint16_t> first_symbol;  // per code length from the shortest
  std::vector<std::uint32_t> expansion;  // per symbol: the number of values it stands for, minus one
  std::uint32_t symbol_count = 0;

  // Offsets in the file; the regions' sizes follow from the numbers above.
  std::size_t symbols_at = 0;  // 3 bytes a symbol
  std::size_t index_at = 0;
  std::size_t lengths_at = 0;
  std::size_t data_at = 0;

  std::uint64_t index_bytes() const;
  std::uint64_t length_bytes() const { return single ? 0 : 2 * length_entries; }
  std::uint64_t data_bytes() const { return single ? 0 : std::uint64_t{blocks} << block_bits; }
};

// Reads the descriptor at `at` of a store of `entries` values and moves `at` past it. False with
// the reason in `error` when it is damaged; nothing is read outside [file, file + size).
bool read_value_store(const std::uint8_t* file, std::size_t size, std::size_t& at, std::uint64_t entries,
                      value_store& store, std::string& error);

// The value of entry `index`, or -1 when the data does not hold together. The store's regions
// must have been checked to lie inside the file.
int decode_value(const value_store& store, const std::uint8_t* file, std::size_t size, std::uint64_t index);

}  // namespace varnik::tb
