#pragma once
// One entry of a Polyglot book: 16 bytes, big-endian, key 64 bits, move 16, weight 16, learn 32.
#include <cstddef>
#include <cstdint>

namespace varnik {

constexpr std::size_t polyglot_entry_size = 16;

struct polyglot_entry {
  std::uint64_t key;
  std::uint16_t move;
  std::uint16_t weight;
  std::uint64_t number;  // 1-based place in the file
};

}  // namespace varnik
