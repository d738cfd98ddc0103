#pragma once
// The bytes of the network built into the program (eval/nnue_default.vnn), carried by a source
// the build generates from the file.
#include <cstdint>
#include <span>

namespace varnik {

std::span<const std::uint8_t> default_network_bytes();

}  // namespace varnik
