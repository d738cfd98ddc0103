// Speed of the search's helpers: transposition-table probes and stores, static exchange
// evaluation, and the phased generators walking whole nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "movegen/check_map.h"
#include "movegen/move_generator.h"
#include "movegen/move_history.h"
#include "movegen/move_stack.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "search/transposition_table.h"
#include "shell/config.h"

namespace {

using namespace varnik;

// Positions from random games, so that every kind of node appears.
std::vector<position> sample_positions() {
  // The benchmark library supplies main here, so the set-up happens on the first call of
  // samples(), before a position is parsed.
  bench_support::init_tables();
  const config conf;
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
  };
  // A fixed seed, with a generator whose output the standard defines, picks the same random
  // indices in each run.
  std::mt19937 random(1);
  std::vector<position> samples;
  // Ten games start from each of the three positions, and each gives at most 80 samples, so there
  // are at most 2400.
  for (int game = 0; game < 30; ++game) {
    position p;
    parse_fen(conf.chess960, fens[game % 3], p);
    for (int ply = 0; ply < 80; ++ply) {
      const std::vector<move> moves = calculate_moves(p);
      if (moves.empty()) break;
      // Stored before the move is played, so each sample has at least one move; a final position
      // without moves is left out.
      samples.push_back(p);
      apply_move(p, moves[random() % moves.size()]);
    }
  }
  return samples;
}

const std::vector<position>& samples() {
  // Built once, on first use, then shared by reference: the library may call a benchmark function
  // several times, and the games need not be replayed.
  static const std::vector<position> positions = sample_positions();
  return positions;
}

// Probes and stores over a 64 MiB table, half of the probes finding their position.
void bm_tt_store_and_lookup(benchmark::State& state) {
  transposition_table tt;
  tt.init(64);
  std::mt19937_64 random(3);
  std::vector<std::uint64_t> keys(1 << 20);
  for (auto& key : keys) key = random();
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    // The number of keys is a power of two, so the mask does the work of a modulo and i can grow
    // without limit.
    const std::uint64_t key = keys[i & (keys.size() - 1)];
    tt.store(key, 30, 3, 17, -20, 20, 1234, 1, 5);
    // Seven is odd, so the probes visit each key once in 2^20 iterations, in another order than
    // the stores: iteration 2 stores key 2 and probes key 15, which is first stored at iteration
    // 15.
    found += tt.probe(keys[(i * 7 + 1) & (keys.size() - 1)], 30, 3, -20, 20).bound != 0;
    ++i;
  }
  // Each iteration counts as two items, one store and one probe.
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["hit_rate"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(bm_tt_store_and_lookup);

void bm_see_of_captures(benchmark::State& state) {
  std::vector<std::pair<position, move>> captures;
  for (const position& p : samples()) {
    move_info list[move_list_capacity];
    move_info* end = list;
    calculate_moves_captures(p, calculate_check_map(p), end);
    // Relies on the call having moved end past the last capture written; a position without
    // captures adds nothing. Each pair holds its own copy of the position.
    for (move_info* i = list; i < end; ++i) captures.emplace_back(p, i->m);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [p, m] = captures[i++ % captures.size()];
    // Keeps the compiler from dropping a call whose result is not used.
    benchmark::DoNotOptimize(see(p, m));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_see_of_captures);

// A whole node drained: every phase, the quiet moves sorted by history.
void bm_move_generator_full_node(benchmark::State& state) {
  auto stack = std::make_unique<move_stack>();
  auto history = std::make_unique<move_history>();
  const std::vector<position>& positions = samples();
  std::vector<check_map> checks;
  // Worked out before the timed loop, so that only the generator is measured; checks[k] belongs to
  // positions[k].
  for (const position& p : positions) checks.push_back(calculate_check_map(p));
  const move killers[2] = {no_move, no_move};
  std::size_t i = 0;
  std::int64_t moves = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % positions.size();
    // Built afresh in each iteration, so its construction is part of the measured time, while the
    // stack and history are reused.
    move_generator gen(*stack, *history, positions[k], checks[k], killers);
    for (move m = gen.next(); m != no_move; m = gen.next()) ++moves;
  }
  // Items are moves here, so the rate reads as moves per second; the quiescence benchmark below
  // counts whole nodes instead.
  state.SetItemsProcessed(moves);
}
BENCHMARK(bm_move_generator_full_node);

void bm_qsearch_generator_node(benchmark::State& state) {
  auto stack = std::make_unique<move_stack>();
  auto history = std::make_unique<move_history>();
  const std::vector<position>& positions = samples();
  std::vector<check_map> checks;
  for (const position& p : positions) checks.push_back(calculate_check_map(p));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % positions.size();
    qsearch_move_generator gen(*stack, *history, positions[k], checks[k], false, true);
    for (move m = gen.next(); m != no_move; m = gen.next()) benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bm_qsearch_generator_node);

}  // namespace

BENCHMARK_MAIN();
