#pragma once
// The evaluation network as read from its file: a value shared read-only by every search thread
// once loaded, and the loader that checks every rule of the file before anything uses it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace varnik {

// The architecture of version 1 (the file states each value; any other is refused).
inline constexpr int nnue_inputs = 768;  // per perspective: 2 colours x 6 kinds x 64 squares
inline constexpr int nnue_min_hidden = 256;
inline constexpr int nnue_max_hidden = 1024;
inline constexpr int nnue_hidden_step = 32;
inline constexpr int nnue_max_buckets = 8;
inline constexpr int nnue_qa = 255;  // feature weights and the activation's ceiling are scaled by it
inline constexpr int nnue_qb = 64;  // output weights are scaled by it
inline constexpr int nnue_scale = 400;  // centipawns of the network's unit output
// Bounds a loader enforces so that no sum can overflow: 32 columns and the bias fit int16, and
// the output sum of 2 x 1024 units fits int32.
inline constexpr int nnue_max_feature_value = 992;
inline constexpr int nnue_max_output_weight = 2048;
inline constexpr std::int32_t nnue_max_output_bias = std::int32_t{1} << 29;

// Storage on cache-line boundaries, so that the vector kernels read whole lines.
inline constexpr std::size_t nnue_alignment = 64;
template <class T>
struct nnue_aligned_allocator {
  using value_type = T;
  nnue_aligned_allocator() = default;
  template <class U>
  nnue_aligned_allocator(const nnue_aligned_allocator<U>&) {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{nnue_alignment}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{nnue_alignment}); }
  friend bool operator==(const nnue_aligned_allocator&, const nnue_aligned_allocator&) { return true; }
};
using nnue_weights = std::vector<std::int16_t, nnue_aligned_allocator<std::int16_t>>;

struct nnue_network {
  int hidden = 0;  // H: units of the hidden layer, per perspective
  int buckets = 0;  // B: output buckets, chosen by the number of pieces
  nnue_weights feature_weights;  // [768][H], input-major: the column of input i starts at i * H
  nnue_weights feature_biases;  // [H]
  nnue_weights output_weights;  // [B][2H]: the side to move's H first
  std::vector<std::int32_t> output_biases;  // [B]

  const std::int16_t* column(int input) const {
    return feature_weights.data() + static_cast<std::size_t>(input) * hidden;
  }
  const std::int16_t* bucket_weights(int bucket) const {
    return output_weights.data() + static_cast<std::size_t>(bucket) * 2 * hidden;
  }
};

// A network, or the one line that says why there is none.
struct network_load {
  std::shared_ptr<const nnue_network> network;
  std::string error;
};

// FNV-1a 64 of the bytes: the file's checksum.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);

// The bytes a file of this shape takes.
std::size_t network_file_size(int hidden, int buckets);

// Reads a whole network file; never reads outside the bytes.
network_load load_network(std::span<const std::uint8_t> bytes);

// The file at path; the error names the path.
network_load load_network_file(const std::string& path);

// The network the settings ask for: none when it is not used (no error), the built-in one for
// an empty file name, else the file's.
network_load network_for_settings(bool use_network, const std::string& file);

// The network built into the program, read once; null if its bytes were refused (a test makes
// sure they are not).
std::shared_ptr<const nnue_network> built_in_network();

}  // namespace varnik
