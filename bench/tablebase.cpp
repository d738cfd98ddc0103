// The time one tablebase probe takes: the value (with its captures worked out), the distance to
// zero, and a bare read of a file, over the committed test positions (and the 5-piece ones when
// VARNIK_SYZYGY_DIR names their folder). The first pass maps the files; it is left out.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/fen.h"
#include "tablebase/probe.h"
#include "tablebase/tablebases.h"

namespace {

using namespace varnik;

struct probe_set {
  tb::tablebases tables;
  std::vector<position> positions;
};

const probe_set& probes() {
  static probe_set* set = [] {
    bench_support::init_tables();
    auto* made = new probe_set;
    std::string folders = VARNIK_SOURCE_DIR "/testdata/syzygy";
    if (const char* more = std::getenv("VARNIK_SYZYGY_DIR")) folders += std::string(":") + more;
    made->tables.load(folders, nullptr);
    std::ifstream in(VARNIK_SOURCE_DIR "/testdata/syzygy/positions.epd");
    for (std::string line; std::getline(in, line);) {
      position p;
      if (parse_fen(false, line.substr(0, line.find(';')), p) && tb::probe_wdl(made->tables, p)) {
        tb::probe_dtz(made->tables, p);
        made->positions.push_back(p);
      }
    }
    return made;
  }();
  return *set;
}

template <typename Probe>
void run(benchmark::State& state, Probe probe) {
  const probe_set& set = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(probe(set.tables, set.positions[i]));
    if (++i == set.positions.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["positions"] = static_cast<double>(set.positions.size());
}

void bm_probe_wdl(benchmark::State& state) { run(state, tb::probe_wdl); }
void bm_probe_dtz(benchmark::State& state) { run(state, tb::probe_dtz); }
void bm_read_wdl_file(benchmark::State& state) {
  run(state, [](const tb::tablebases& tables, const position& p) { return tables.read_wdl(p).value; });
}
BENCHMARK(bm_probe_wdl);
BENCHMARK(bm_probe_dtz);
BENCHMARK(bm_read_wdl_file);

}  // namespace

BENCHMARK_MAIN();
