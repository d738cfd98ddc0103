#pragma once
// The table of random numbers a Polyglot key is made of, and the standard one every Polyglot
// book is written with.
#include <array>
#include <cstdint>

namespace varnik {

constexpr std::size_t polyglot_key_count = 781;

using polyglot_key_table = std::array<std::uint64_t, polyglot_key_count>;

// The standard table, built in, so that a .bin needs no key file.
const polyglot_key_table& standard_polyglot_keys();

}  // namespace varnik
