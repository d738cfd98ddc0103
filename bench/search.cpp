// Single-threaded search speed: our fixed bench against the reference engine's own bench,
// when Debian's ethereal-chess is installed.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/bench_tables.h"
#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "engine/bench.h"
#include "eval/eval_values.h"

namespace {

constexpr const char* reference_engine = "/usr/games/ethereal-chess";

// The "NPS" figure the reference prints at the end of its bench; 0 when it is not installed.
std::uint64_t reference_nodes_per_second() {
  // popen succeeds whenever the shell starts, so a missing program has to be caught here and not
  // by the null test below.
  if (access(reference_engine, X_OK) != 0) return 0;
  FILE* pipe = popen((std::string(reference_engine) + " bench 2>&1").c_str(), "r");
  if (pipe == nullptr) return 0;
  std::uint64_t nps = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream words(line);
    std::string label, colon;
    std::uint64_t value = 0;
    // All three words must parse, so "NPS : 1500000" sets nps to 1500000, while "NPS: 1500000"
    // leaves no third word and is ignored. A later match replaces an earlier one, so the last
    // figure is returned.
    if (words >> label >> colon >> value && label == "NPS" && colon == ":") nps = value;
  }
  // The loop has read to the end of the output, so the child is not stuck on a full pipe while
  // pclose waits for it.
  pclose(pipe);
  return nps;
}

}  // namespace

int main(int argc, char** argv) {
  varnik::bench_support::init_tables();
  const int depth = argc > 1 ? std::atoi(argv[1]) : varnik::bench_default_depth;

  std::ostringstream per_position;
  const varnik::bench_result ours = varnik::run_bench(per_position, std::cout, depth);
  std::cout << "varnik bench: " << ours.nodes << " nodes (signature), " << ours.elapsed.milliseconds() << " ms, "
            << ours.nodes_per_second << " nps" << std::endl;

  // Run only after our own bench has returned, so the two do not compete for the processor.
  const std::uint64_t reference = reference_nodes_per_second();
  if (reference == 0) {
    std::cout << "reference: " << reference_engine << " not installed (apt-get install ethereal-chess)" << std::endl;
    return 0;
  }
  std::cout << "reference bench: " << reference << " nps" << std::endl;
  // The zero case has returned above; 1500000 against 2000000 prints 0.75.
  std::cout << "ratio (varnik / reference): "
            << static_cast<double>(ours.nodes_per_second) / static_cast<double>(reference) << std::endl;
  return 0;
}
