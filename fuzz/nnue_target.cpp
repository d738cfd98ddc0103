// Arbitrary bytes as a network file, read twice: as a whole file, and as a patch over the
// built-in network (first byte: bit 0 set keeps the old checksum, else it is written anew;
// the next four: where the patch starts; the rest: the bytes written there), so that the
// checks behind the checksum see input too. Neither may read outside the bytes or crash, and a
// network that loads must give the same output from the vector code as from the plain one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chess/fen.h"
#include "eval/nnue_accumulator.h"
#include "eval/nnue_default.h"
#include "eval/nnue_network.h"
#include "fuzz/fuzz_support.h"
#include "shell/config.h"

namespace {

using namespace varnik;

constexpr const char* probe_fens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/8/4k3/8/8/3K4/8/8 w - - 0 1",
};

void try_network(std::span<const std::uint8_t> bytes) {
  const network_load loaded = load_network(bytes);
  if (!loaded.network) {
    if (loaded.error.empty()) {
      std::fprintf(stderr, "fuzz_nnue: refused without a reason\n");
      std::abort();
    }
    return;
  }
  const config conf;
  nnue_accumulator acc;
  nnue_accumulator plain;
  for (const char* fen : probe_fens) {
    position p;
    if (!parse_fen(conf.chess960, fen, p)) std::abort();
    refresh_accumulator(*loaded.network, p, acc);
    refresh_accumulator_plain(*loaded.network, p, plain);
    for (color side : {white, black}) {
      for (int bucket = 0; bucket < loaded.network->buckets; ++bucket) {
        if (network_output(*loaded.network, acc, side, bucket) !=
            network_output_plain(*loaded.network, plain, side, bucket)) {
          std::fprintf(stderr, "fuzz_nnue: the vector output differs from the plain one\n");
          std::abort();
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  try_network({data, size});
  if (size < 5) return 0;

  const std::span<const std::uint8_t> built_in = default_network_bytes();
  std::vector<std::uint8_t> file(built_in.begin(), built_in.end());
  const std::uint32_t start = static_cast<std::uint32_t>(data[1]) | static_cast<std::uint32_t>(data[2]) << 8 |
                              static_cast<std::uint32_t>(data[3]) << 16 | static_cast<std::uint32_t>(data[4]) << 24;
  for (std::size_t i = 5, at = start % file.size(); i < size && at < file.size(); ++i, ++at) file[at] = data[i];
  if ((data[0] & 1) == 0 && file.size() >= 8) {
    const std::uint64_t sum = fnv1a64(std::span<const std::uint8_t>(file.data(), file.size() - 8));
    for (std::size_t i = 0; i < 8; ++i) file[file.size() - 8 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  try_network(file);
  return 0;
}
