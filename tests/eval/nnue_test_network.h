#pragma once
// Network files made up for the tests: fixed pseudo-random weights of any shape, large enough
// that some sums leave the activation's range on both sides.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "eval/nnue_network.h"
#include "platform/split_mix.h"

namespace varnik::testing_support {

class network_writer {
 public:
  explicit network_writer(std::uint64_t seed) : random_(seed) {}

  // The whole file, checksum included.
  std::vector<std::uint8_t> file(int hidden, int buckets) {
    bytes_.clear();
    for (char c : std::string("VNNU")) bytes_.push_back(static_cast<std::uint8_t>(c));
    for (std::uint32_t field :
         {1u, 768u, static_cast<std::uint32_t>(hidden), static_cast<std::uint32_t>(buckets), 0u, 255u, 64u, 400u})
      put(field, 4);
    for (int i = 0; i < nnue_inputs * hidden; ++i) put(next_in(-60, 60), 2);
    for (int i = 0; i < hidden; ++i) put(next_in(-100, 220), 2);
    for (int i = 0; i < buckets * 2 * hidden; ++i) put(next_in(-127, 127), 2);
    for (int i = 0; i < buckets; ++i) put(next_in(-30000, 30000), 4);
    for (int i = 0; i < 8; ++i) bytes_.push_back(0);
    seal(bytes_);
    return bytes_;
  }

  // Writes the checksum over everything before its last 8 bytes.
  static void seal(std::vector<std::uint8_t>& file) {
    const std::uint64_t sum = fnv1a64(std::span<const std::uint8_t>(file.data(), file.size() - 8));
    for (int i = 0; i < 8; ++i)
      file[file.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
  }

 private:
  void put(std::int64_t value, int size) {
    for (int i = 0; i < size; ++i)
      bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }
  std::int64_t next_in(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(random_.next() % static_cast<std::uint64_t>(high - low + 1));
  }

  split_mix random_;
  std::vector<std::uint8_t> bytes_;
};

// Made-up file with the checksum in place: the loader takes it.
inline std::vector<std::uint8_t> test_network_file(int hidden, int buckets, std::uint64_t seed = 1) {
  return network_writer(seed).file(hidden, buckets);
}

// A small network that loads, written at path; returns the path.
inline std::string write_test_network(const std::string& path) {
  const std::vector<std::uint8_t> bytes = test_network_file(256, 1);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace varnik::testing_support
