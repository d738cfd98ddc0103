#pragma once
// Numbers stored least significant byte first, read and written byte by byte: at any alignment
// and the same on every host.
#include <cstdint>

namespace varnik {

inline std::uint64_t read_little_endian(const std::uint8_t* at, unsigned bytes) {
  std::uint64_t value = 0;
  for (unsigned i = bytes; i-- > 0;) value = value << 8 | at[i];
  return value;
}

inline void write_little_endian(std::uint8_t* at, std::uint64_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace varnik
