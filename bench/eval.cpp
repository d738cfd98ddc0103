// Speed of the full evaluation over the test positions, and the pawn table's hit rate.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "eval/evaluate.h"
#include "shell/config.h"

namespace {

using namespace varnik;

std::string executable_dir() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string text(path, static_cast<std::size_t>(length));
  return text.substr(0, text.rfind('/') + 1);
}

// The build copies the positions to test/ beside the engine, one level above bench/.
std::vector<position> test_positions() {
  bench_support::init_tables();
  const config conf;
  const std::string dir = executable_dir();
  for (const std::string& name :
       {dir + "../test/testpositions.txt", dir + "test/testpositions.txt", std::string("testdata/testpositions.txt")}) {
    std::ifstream file(name);
    std::vector<position> positions;
    for (std::string line; std::getline(file, line);) {
      position p;
      if (parse_fen(conf.chess960, line, p)) positions.push_back(p);
    }
    if (!positions.empty()) return positions;
  }
  return {position()};
}

const std::vector<position>& positions() {
  static const std::vector<position> all = test_positions();
  return all;
}

void run_evaluations(benchmark::State& state, pawn_table_access pawns) {
  const std::vector<position>& all = positions();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(pawns, all[i]));
    if (++i == all.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["positions"] = static_cast<double>(all.size());
}

// Single thread, the pawn table warmed by one pass over every position first.
void bm_evaluate_warm_pawn_table(benchmark::State& state) {
  pawn_structure_hash_table table;
  table.set_size(static_cast<std::uint64_t>(state.range(0)), false);
  pawn_structure_hash_table_stats warming;
  for (const position& p : positions()) evaluate({&table, warming}, p);
  pawn_structure_hash_table_stats stats;
  run_evaluations(state, {&table, stats});
  const double lookups = static_cast<double>(stats.hits + stats.misses);
  state.counters["pawn_hit_rate"] = lookups > 0 ? static_cast<double>(stats.hits) / lookups : 0.0;
}
BENCHMARK(bm_evaluate_warm_pawn_table)->Arg(1)->Arg(16);

// Without a table every evaluation computes the pawn structure afresh.
void bm_evaluate_without_pawn_table(benchmark::State& state) {
  pawn_structure_hash_table_stats counts;
  run_evaluations(state, {nullptr, counts});
}
BENCHMARK(bm_evaluate_without_pawn_table);

}  // namespace

BENCHMARK_MAIN();
