#include "tablebase/value_store.h"

#include "tablebase/file_bytes.h"

namespace varnik::tb {

namespace {

constexpr std::uint8_t single_value_flag = 0x80;
// The right half of a symbol that stands for a value, not a pair.
constexpr std::uint32_t leaf_marker = 0xfff;
// Far beyond what a block's entries can ask for (at most 65536); keeps the sums from wrapping.
constexpr std::uint32_t expansion_cap = 1u << 24;

std::uint32_t left_half(const std::uint8_t* symbol) { return symbol[0] | ((symbol[1] & 0xfu) << 8); }
std::uint32_t right_half(const std::uint8_t* symbol) { return (symbol[2] << 4) | (symbol[1] >> 4); }

// Lengths of every symbol's expansion, without recursion (a damaged file may nest symbols
// thousands deep) and refusing a symbol that contains itself.
bool compute_expansions(const std::uint8_t* symbols, value_store& store, std::string& error) {
  const std::uint32_t count = store.symbol_count;
  enum : std::uint8_t { unseen, open, done };
  std::vector<std::uint8_t> state(count, unseen);
  std::vector<std::uint32_t> pending;
  store.expansion.assign(count, 0);
  for (std::uint32_t start = 0; start < count; ++start) {
    if (state[start] == done) continue;
    pending.push_back(start);
    while (!pending.empty()) {
      const std::uint32_t symbol = pending.back();
      const std::uint8_t* bytes = symbols + 3 * symbol;
      const std::uint32_t right = right_half(bytes);
      if (right == leaf_marker) {
        state[symbol] = done;
        pending.pop_back();
        continue;
      }
      const std::uint32_t left = left_half(bytes);
      if (left >= count || right >= count) {
        error = "a symbol refers past the symbol table";
        return false;
      }
      if (state[symbol] == unseen) {
        state[symbol] = open;
        for (const std::uint32_t half : {left, right}) {
          if (state[half] == open) {
            error = "a symbol contains itself";
            return false;
          }
          if (state[half] == unseen) pending.push_back(half);
        }
        continue;
      }
      // Both halves are done now.
      const std::uint64_t sum = std::uint64_t{store.expansion[left]} + store.expansion[right] + 1;
      store.expansion[symbol] = sum < expansion_cap ? static_cast<std::uint32_t>(sum) : expansion_cap;
      state[symbol] = done;
      pending.pop_back();
    }
  }
  return true;
}

}  // namespace

std::uint64_t value_store::index_bytes() const {
  if (single) return 0;
  return 6 * ((entries + (std::uint64_t{1} << index_bits) - 1) >> index_bits);
}

bool read_value_store(const std::uint8_t* file, std::size_t size, std::size_t& at, std::uint64_t entries,
                      value_store& store, std::string& error) {
  const auto fits = [&](std::uint64_t bytes) { return at <= size && bytes <= size - at; };
  store = value_store{};
  store.entries = entries;
  if (!fits(1)) {
    error = "truncated value descriptor";
    return false;
  }
  const std::uint8_t* d = file + at;
  store.flags = d[0];
  if (store.flags & single_value_flag) {
    if (!fits(2)) {
      error = "truncated value descriptor";
      return false;
    }
    store.single = true;
    store.single_value = d[1];
    at += 2;
    return true;
  }
  if (!fits(10)) {
    error = "truncated value descriptor";
    return false;
  }
  store.block_bits = d[1];
  store.index_bits = d[2];
  store.blocks = read_u32_le(d + 4);
  store.length_entries = std::uint64_t{store.blocks} + d[3];
  store.max_code_bits = d[8];
  store.min_code_bits = d[9];
  // Codes are read 32 bits at a time from a 64-bit window; sizes are shifted in 64 bits.
  if (store.min_code_bits < 1 || store.min_code_bits > store.max_code_bits || store.max_code_bits > 32 ||
      store.index_bits < 1 || store.index_bits > 40 || store.block_bits > 30 || store.blocks == 0 || entries == 0) {
    error = "impossible value descriptor";
    return false;
  }
  const unsigned lengths = store.max_code_bits - store.min_code_bits + 1;
  if (!fits(12 + 2 * lengths)) {
    error = "truncated value descriptor";
    return false;
  }
  store.first_symbol.resize(lengths);
  for (unsigned i = 0; i < lengths; ++i)
    store.first_symbol[i] = static_cast<std::uint16_t>(read_u16_le(d + 10 + 2 * i));
  store.symbol_count = read_u16_le(d + 10 + 2 * lengths);
  if (store.symbol_count == 0 || store.symbol_count > 4096) {
    error = "impossible symbol count";
    return false;
  }
  const std::uint64_t symbol_bytes = 3 * std::uint64_t{store.symbol_count};
  if (!fits(12 + 2 * lengths + symbol_bytes)) {
    error = "truncated symbol table";
    return false;
  }
  store.symbols_at = at + 12 + 2 * lengths;
  if (!compute_expansions(file + store.symbols_at, store, error)) return false;

  // Canonical codes: the first code of each length, from the longest up, left-aligned in 64 bits.
  store.first_code.assign(lengths, 0);
  for (unsigned i = lengths - 1; i-- > 0;)
    store.first_code[i] = (store.first_code[i + 1] + store.first_symbol[i] - store.first_symbol[i + 1]) / 2;
  for (unsigned i = 0; i < lengths; ++i) store.first_code[i] <<= 64 - (store.min_code_bits + i);

  at = store.symbols_at + static_cast<std::size_t>(symbol_bytes) + (store.symbol_count & 1);
  return true;
}

int decode_value(const value_store& store, const std::uint8_t* file, std::size_t size, std::uint64_t index) {
  if (store.single) return store.single_value;
  if (index >= store.entries) return -1;

  // The index entry: a block and the entry's place counted from a point inside it.
  const std::uint8_t* entry = file + store.index_at + 6 * (index >> store.index_bits);
  std::int64_t block = read_u32_le(entry);
  const std::uint64_t within = index & ((std::uint64_t{1} << store.index_bits) - 1);
  std::int64_t place = static_cast<std::int64_t>(within) - (std::int64_t{1} << (store.index_bits - 1)) +
                       static_cast<std::int64_t>(read_u16_le(entry + 4));
  // The length table runs a little past the last block, so that an index entry near the end may
  // name a block beyond it and count back; the block finally reached must hold data.
  const auto length_entries = static_cast<std::int64_t>(store.length_entries);
  if (block >= length_entries) return -1;
  const std::uint8_t* block_lengths = file + store.lengths_at;
  const auto values_in = [&](std::int64_t b) {
    return static_cast<std::int64_t>(read_u16_le(block_lengths + 2 * b)) + 1;
  };
  while (place < 0) {
    if (block == 0) return -1;
    --block;
    place += values_in(block);
  }
  while (place >= values_in(block)) {
    place -= values_in(block);
    if (++block >= length_entries) return -1;
  }
  if (block >= store.blocks) return -1;

  // Bits past the end of the file read as zeros: a sound block never needs them.
  std::size_t next = store.data_at + (static_cast<std::size_t>(block) << store.block_bits);
  const auto word = [&](std::size_t at) -> std::uint64_t {
    return at <= size && size - at >= 4 ? read_u32_be(file + at) : 0;
  };
  std::uint64_t code = word(next) << 32 | word(next + 4);
  next += 8;
  unsigned used = 0;  // bits shifted out since the last word came in
  const unsigned shortest = store.min_code_bits;
  std::uint32_t symbol = 0;
  for (;;) {
    unsigned length = shortest;
    while (length < store.max_code_bits && code < store.first_code[length - shortest]) ++length;
    const std::uint64_t number =
        store.first_symbol[length - shortest] + ((code - store.first_code[length - shortest]) >> (64 - length));
    if (number >= store.symbol_count) return -1;
    symbol = static_cast<std::uint32_t>(number);
    if (place <= store.expansion[symbol]) break;
    place -= store.expansion[symbol] + 1;
    code <<= length;
    used += length;
    if (used >= 32) {
      used -= 32;
      code |= word(next) << used;
      next += 4;
    }
  }

  // Down the pair tree to the value: the pairs hold no loop (checked on loading), so this ends.
  const std::uint8_t* symbols = file + store.symbols_at;
  while (store.expansion[symbol] != 0) {
    const std::uint8_t* bytes = symbols + 3 * symbol;
    const std::uint32_t left = left_half(bytes);
    if (place <= store.expansion[left]) {
      symbol = left;
    } else {
      place -= store.expansion[left] + 1;
      symbol = right_half(bytes);
    }
  }
  return symbols[3 * symbol];
}

}  // namespace varnik::tb
