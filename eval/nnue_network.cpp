/*
 * Turns the bytes of a network file into an nnue_network, or into a one-line reason for refusing
 * them. Bytes from a path or from the program itself both go through load_network, which checks
 * the header, then the exact size, then the checksum, and only then reads the values, each against
 * its bound. That order matters, since the later reads do no bounds checks of their own. A
 * finished network is handed out as a shared pointer to const, and the built-in one is loaded once
 * and kept.
 */
#include "eval/nnue_network.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "eval/nnue_default.h"
#include "platform/little_endian.h"

namespace varnik {

namespace {

constexpr char file_magic[4] = {'V', 'N', 'N', 'U'};
constexpr std::uint32_t file_version = 1;
constexpr std::uint32_t crelu_activation = 0;
// Four magic bytes and eight 4-byte fields, the last of them at offset 32.
constexpr std::size_t header_size = 36;
constexpr std::size_t checksum_size = 8;

// Little-endian fields at an offset the caller has checked to lie inside the bytes.
std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
  return read_little_endian(bytes.data() + offset, static_cast<unsigned>(size));
}
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(little_endian(bytes, offset, 4));
}
std::int32_t read_i32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(read_u32(bytes, offset));
}

network_load refused(std::string why) { return {nullptr, std::move(why)}; }

// Reads count int16 values from offset on, each within limit in magnitude; false if one is not.
template <class Values>
bool read_values(std::span<const std::uint8_t> bytes, std::size_t& offset, std::size_t count, std::int64_t limit,
                 int size, Values& out) {
  // The caller must have checked that count * size bytes follow offset. The offset moves along
  // with the reads, so successive calls walk through the file's sections in order.
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i, offset += static_cast<std::size_t>(size)) {
    const std::uint64_t raw = little_endian(bytes, offset, size);
    // The cast to the file's width restores the sign before widening: raw 0xFFFF becomes -1, not
    // 65535. In 64 bits even the lowest int32 has a magnitude that llabs can return.
    const std::int64_t value =
        size == 2 ? std::int64_t{static_cast<std::int16_t>(raw)} : std::int64_t{static_cast<std::int32_t>(raw)};
    if (std::llabs(value) > limit) return false;
    out[i] = static_cast<typename Values::value_type>(value);
  }
  return true;
}

}  // namespace

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  // The xor comes before the multiplication, as FNV-1a requires; the other order would give
  // different checksums and refuse valid files.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  return hash;
}

std::size_t network_file_size(int hidden, int buckets) {
  const auto h = static_cast<std::size_t>(hidden);
  const auto b = static_cast<std::size_t>(buckets);
  // In file order: header, feature weights, feature biases, output weights, output biases,
  // checksum. Hidden width 256 with 1 bucket takes 36 + 393216 + 512 + 1024 + 4 + 8 = 394800
  // bytes.
  return header_size + 2 * nnue_inputs * h + 2 * h + 2 * b * 2 * h + 4 * b + checksum_size;
}

network_load load_network(std::span<const std::uint8_t> bytes) {
  // Must come first: the header fields below are read at fixed offsets without further checks.
  if (bytes.size() < header_size)
    return refused("too short for a network file (" + std::to_string(bytes.size()) + " bytes)");
  if (std::memcmp(bytes.data(), file_magic, sizeof file_magic) != 0)
    return refused("not a network file (no VNNU at its start)");
  const std::uint32_t version = read_u32(bytes, 4);
  if (version != file_version) return refused("network file version " + std::to_string(version) + ", not 1");
  const std::uint32_t inputs = read_u32(bytes, 8);
  if (inputs != nnue_inputs) return refused(std::to_string(inputs) + " inputs, not 768");
  const std::uint32_t hidden = read_u32(bytes, 12);
  // The range is tested while the value is still unsigned, so the cast to int and the size
  // computed from it cannot overflow. The kernels rely on the multiple of 32 to work in whole
  // tiles.
  if (hidden < nnue_min_hidden || hidden > nnue_max_hidden || hidden % nnue_hidden_step != 0)
    return refused("hidden width " + std::to_string(hidden) + " is not a multiple of 32 in 256..1024");
  const std::uint32_t buckets = read_u32(bytes, 16);
  if (buckets < 1 || buckets > nnue_max_buckets) return refused(std::to_string(buckets) + " output buckets, not 1..8");
  const std::uint32_t activation = read_u32(bytes, 20);
  if (activation != crelu_activation) return refused("unknown activation " + std::to_string(activation));
  const std::int32_t qa = read_i32(bytes, 24);
  const std::int32_t qb = read_i32(bytes, 28);
  const std::int32_t scale = read_i32(bytes, 32);
  if (qa != nnue_qa || qb != nnue_qb || scale != nnue_scale)
    return refused("quantisation QA " + std::to_string(qa) + ", QB " + std::to_string(qb) + ", scale " +
                   std::to_string(scale) + ", not 255, 64, 400");
  const int h = static_cast<int>(hidden);
  const int b = static_cast<int>(buckets);
  const std::size_t expected = network_file_size(h, b);
  // An exact match is what keeps the reads of the checksum and of each section inside the bytes.
  if (bytes.size() != expected)
    return refused(std::string(bytes.size() < expected ? "truncated" : "too long") + ": " +
                   std::to_string(bytes.size()) + " bytes where hidden width " + std::to_string(h) + " and " +
                   std::to_string(b) + " buckets take " + std::to_string(expected));
  const std::size_t body = expected - checksum_size;
  // The checksum covers everything before it, header included.
  if (little_endian(bytes, body, 8) != fnv1a64(bytes.first(body))) return refused("checksum mismatch");

  auto net = std::make_shared<nnue_network>();
  net->hidden = h;
  net->buckets = b;
  std::size_t offset = header_size;
  const auto hu = static_cast<std::size_t>(h);
  const auto bu = static_cast<std::size_t>(b);
  // The sections must be read in file order, because they share one offset. A refusal drops the
  // partly filled network, so callers never see it.
  if (!read_values(bytes, offset, nnue_inputs * hu, nnue_max_feature_value, 2, net->feature_weights) ||
      !read_values(bytes, offset, hu, nnue_max_feature_value, 2, net->feature_biases))
    return refused("a feature weight or bias beyond 992");
  if (!read_values(bytes, offset, bu * 2 * hu, nnue_max_output_weight, 2, net->output_weights))
    return refused("an output weight beyond 2048");
  if (!read_values(bytes, offset, bu, nnue_max_output_bias, 4, net->output_biases))
    return refused("an output bias beyond 2^29");
  return {std::move(net), ""};
}

network_load load_network_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return refused("cannot open the network file " + path);
  // One byte more than the largest network tells a file that is too long without reading it all.
  const std::size_t most = network_file_size(nnue_max_hidden, nnue_max_buckets) + 1;
  std::vector<std::uint8_t> bytes(most);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
  // A file shorter than the buffer ends the read early, and gcount gives the bytes that did
  // arrive. A read that yields nothing leaves an empty vector, which load_network refuses as too
  // short.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  network_load loaded = load_network(bytes);
  if (!loaded.network) loaded.error = "network file " + path + ": " + loaded.error;
  return loaded;
}

network_load network_for_settings(bool use_network, const std::string& file) {
  // Null network and empty error together mean that none was wanted; a failure has an error text
  // as well, so callers can tell the two apart.
  if (!use_network) return {};
  if (!file.empty()) return load_network_file(file);
  network_load built_in{built_in_network(), ""};
  if (!built_in.network) built_in.error = "the built-in network was refused";
  return built_in;
}

std::shared_ptr<const nnue_network> built_in_network() {
  // A local static is initialised once even when several threads call at the same time. A refusal
  // is kept too, as null, and its reason is dropped, which is why network_for_settings supplies
  // its own text.
  static const std::shared_ptr<const nnue_network> built_in = load_network(default_network_bytes()).network;
  return built_in;
}

}  // namespace varnik
