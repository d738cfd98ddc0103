// The cost of the endgame tables in the search: fixed-depth searches of positions with few pieces
// (won, drawn and lost 4- and 5-piece endings, and 6-piece ones whose captures lead into the
// tables), once without tables and once with them, one thread. Prints nodes, processor time and
// nodes per processor second of both runs, the tables' hits, and the ratio of the rates.
// Usage: bench_tablebase_search [DEPTH]; VARNIK_SYZYGY_DIR adds the folder of the 5-piece tables.
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>

#include "bench/bench_tables.h"
#include "bench/fixed_depth_search.h"
#include "chess/fen.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "shell/logger.h"
#include "tablebase/tablebases.h"

namespace {

using namespace varnik;

constexpr int default_depth = 14;

constexpr const char* endings[] = {
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",  // KRPvKR, Lucena
    "8/8/1k6/8/2P5/8/1K1R4/4r3 w - - 0 1",  // KRPvKR, drawn
    "8/8/8/4k3/8/2R5/8/K6r w - - 0 1",  // KRvKR
    "8/1k6/3K4/5r2/3R4/8/4B3/8 w - - 0 1",  // KRBvKR
    "8/8/8/3k4/8/8/2PK4/8 w - - 0 1",  // KPvK
    "8/5k2/8/8/8/2K5/1PP5/8 w - - 0 1",  // KPPvK
    "4k3/8/3KP3/8/8/8/8/5r2 w - - 0 1",  // KPvKR
    "8/8/4k3/8/2pP4/2K5/8/3R4 w - - 0 1",  // KRPvKP
    "6k1/5p2/8/8/8/8/3R1PK1/r7 w - - 0 1",  // KRPvKRP: captures lead into the tables
    "6q1/2k5/3p4/8/2QK4/8/8/8 b - - 0 1",  // KQvKQP
};

struct totals {
  std::uint64_t nodes = 0;
  std::uint64_t tbhits = 0;
  double cpu_seconds = 0;
  double rate() const { return cpu_seconds > 0 ? static_cast<double>(nodes) / cpu_seconds : 0; }
};

totals search_all(const tb::tablebases* tables, int depth) {
  totals sum;
  for (const char* fen : endings) {
    config conf;
    conf.thread_count = 1;
    conf.memory = 64;
    position root;
    if (!parse_fen(conf.chess960, fen, root)) {
      std::cerr << "Bench position is not valid: " << fen << std::endl;
      continue;
    }
    bench_support::fixed_depth_search search(conf, root);
    search_request request = search.request(depth);
    request.tablebases.tables = tables;
    sum.cpu_seconds += search.run(request);
    sum.nodes += search.stats().total_full_width() + search.stats().total_quiescence();
    sum.tbhits += search.stats().total_tablebase_hits();
  }
  return sum;
}

void print(const char* name, const totals& t) {
  std::cout << std::left << std::setw(12) << name << std::right << std::setw(12) << t.nodes << std::setw(10)
            << std::fixed << std::setprecision(0) << t.cpu_seconds * 1000 << std::setw(12) << t.rate() << std::setw(12)
            << t.tbhits << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::init_tables();
  logger::set_debug_to_stderr(false);
  const int depth = argc > 1 ? std::atoi(argv[1]) : default_depth;
  std::string folders = VARNIK_SOURCE_DIR "/testdata/syzygy";
  if (const char* more = std::getenv("VARNIK_SYZYGY_DIR")) folders += std::string(":") + more;
  tb::tablebases tables;
  const tb::load_summary summary = tables.load(folders, nullptr);
  std::cout << sizeof(endings) / sizeof(endings[0]) << " endings to depth " << depth
            << "; tables: " << tb::describe(summary) << std::endl;
  std::cout << "run                nodes    cpu ms     nodes/s      tbhits" << std::endl;
  const totals without = search_all(nullptr, depth);
  print("no tables", without);
  // The first probe of each file maps it: a warm-up run leaves that out of the measured one.
  search_all(&tables, 2);
  const totals with = search_all(&tables, depth);
  print("tables", with);
  std::cout << "nodes/s with tables / without: " << std::setprecision(3)
            << (without.rate() > 0 ? with.rate() / without.rate() : 0) << std::endl;
  return 0;
}
