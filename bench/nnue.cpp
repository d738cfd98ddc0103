// Speed of the network against the classical evaluation: one output from accumulators that are
// up to date, one accumulator update by a move, one refresh from nothing, and the search's usual
// evaluation (an update and an output), each on positions and moves of random games with the
// built-in network; the classical evaluation with a warm pawn table, as the search has it. The
// end of the run prints each cost as a multiple of the classical evaluation's, measured in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/make_move.h"
#include "eval/evaluate.h"
#include "eval/nnue_accumulator.h"
#include "eval/nnue_network.h"

namespace {

using namespace varnik;

// Few enough that their accumulators stay in the caches, as the search's by ply do.
constexpr int sample_count = 64;

struct sample {
  position parent;
  move m;
  position child;
  int child_pieces;
};

std::vector<sample> samples() {
  const auto moves =
      bench_support::random_game_moves({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                                        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
                                       8, 40, 3);
  std::vector<sample> all;
  // Every fifth move, so that the samples spread over the games.
  for (std::size_t i = 0; i < moves.size() && all.size() < sample_count; i += 5) {
    const auto& [parent, m] = moves[i];
    position child = parent;
    apply_move(child, m);
    all.push_back(
        {parent, m, child, static_cast<int>(popcount(child.bitboards[white][0] | child.bitboards[black][0]))});
  }
  return all;
}

const std::vector<sample>& sampled() {
  static const std::vector<sample> all = samples();
  return all;
}

const nnue_network& network() {
  static const std::shared_ptr<const nnue_network> net = built_in_network();
  return *net;
}

// The accumulators of every sample's parent and child.
struct sample_accumulators {
  std::unique_ptr<nnue_accumulator[]> parents{new nnue_accumulator[sample_count]};
  std::unique_ptr<nnue_accumulator[]> children{new nnue_accumulator[sample_count]};
  sample_accumulators() {
    for (int i = 0; i < sample_count; ++i) {
      refresh_accumulator(network(), sampled()[static_cast<std::size_t>(i)].parent, parents[i]);
      refresh_accumulator(network(), sampled()[static_cast<std::size_t>(i)].child, children[i]);
    }
  }
};

void bm_classical_evaluation(benchmark::State& state) {
  pawn_structure_hash_table table;
  table.set_size(1, false);
  pawn_structure_hash_table_stats counts;
  pawn_shield_cache shields;
  for (const sample& s : sampled()) evaluate({&table, counts, &shields}, s.child);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate({&table, counts, &shields}, sampled()[i].child));
    i = (i + 1) % sampled().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_classical_evaluation);

template <bool plain>
void bm_network_output(benchmark::State& state) {
  const sample_accumulators acc;
  std::size_t i = 0;
  for (auto _ : state) {
    const sample& s = sampled()[i];
    const color side = static_cast<color>(s.child.side_to_move);
    const int bucket = network_bucket(network(), s.child_pieces);
    benchmark::DoNotOptimize(plain ? network_output_plain(network(), acc.children[i], side, bucket)
                                   : network_output(network(), acc.children[i], side, bucket));
    i = (i + 1) % sampled().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_network_output<false>)->Name("bm_network_output");
BENCHMARK(bm_network_output<true>)->Name("bm_network_output_plain");

// The move's change read from the parent and applied to its accumulator.
template <bool plain>
void bm_network_update(benchmark::State& state) {
  sample_accumulators acc;
  std::size_t i = 0;
  for (auto _ : state) {
    const sample& s = sampled()[i];
    const nnue_change change = nnue_change_of(s.parent, s.m);
    if (plain) update_accumulator_plain(network(), acc.parents[i], change, acc.children[i]);
    else update_accumulator(network(), acc.parents[i], change, acc.children[i]);
    benchmark::DoNotOptimize(acc.children[i].values[0][0]);
    i = (i + 1) % sampled().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_network_update<false>)->Name("bm_network_update");
BENCHMARK(bm_network_update<true>)->Name("bm_network_update_plain");

void bm_network_refresh(benchmark::State& state) {
  sample_accumulators acc;
  std::size_t i = 0;
  for (auto _ : state) {
    refresh_accumulator(network(), sampled()[i].child, acc.children[i]);
    benchmark::DoNotOptimize(acc.children[i].values[0][0]);
    i = (i + 1) % sampled().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_network_refresh);

// What the search pays for most evaluations: the update by the last move, then the output.
void bm_network_update_and_output(benchmark::State& state) {
  sample_accumulators acc;
  std::size_t i = 0;
  for (auto _ : state) {
    const sample& s = sampled()[i];
    update_accumulator(network(), acc.parents[i], nnue_change_of(s.parent, s.m), acc.children[i]);
    benchmark::DoNotOptimize(network_output(network(), acc.children[i], static_cast<color>(s.child.side_to_move),
                                            network_bucket(network(), s.child_pieces)));
    i = (i + 1) % sampled().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_network_update_and_output);

// Prints the usual table, then each benchmark's time as a multiple of the classical evaluation's.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto classical = times_.find("bm_classical_evaluation");
    if (classical == times_.end() || classical->second <= 0) return;
    std::printf("\nnetwork: H = %d, %d buckets; time of one call over the classical evaluation's:\n", network().hidden,
                network().buckets);
    for (const auto& [name, time] : times_) {
      if (name != classical->first) std::printf("  %-32s %6.3f\n", name.c_str(), time / classical->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  bench_support::init_tables();
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
