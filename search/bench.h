#pragma once
// "bench": a fixed set of positions searched to a fixed depth, single-threaded, each with a
// fresh table and fresh search state. The total node count is the search's signature.
#include <cstdint>
#include <memory>
#include <ostream>

#include "platform/duration.h"

namespace varnik {

constexpr int bench_default_depth = 9;

struct bench_result {
  std::uint64_t nodes = 0;
  duration elapsed;
  std::uint64_t nodes_per_second = 0;
};

struct nnue_network;

// Writes one line per position to per_position and the closing "N nodes M nps" line to summary.
// The evaluation is the network's when one is given.
bench_result run_bench(std::ostream& per_position, std::ostream& summary, int depth = bench_default_depth,
                       std::shared_ptr<const nnue_network> network = nullptr);

}  // namespace varnik
