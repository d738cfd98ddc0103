// Speed of making moves and of the attack lookups.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/attacks.h"
#include "chess/make_move.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"

namespace {

using namespace varnik;

// Positions and legal moves taken from random games, so that every kind of move appears.
std::vector<std::pair<position, move>> sample_moves() {
  // 30 games of up to 120 plies give at most 3600 samples, ten games from each position. The
  // second and third allow castling, and the third adds pawns one step from promotion and an en
  // passant square. The fixed seed repeats the same samples in each run.
  return bench_support::random_game_moves({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                                           "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1"},
                                          30, 120, 1);
}

void bm_apply_move(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count, and the games need playing only once.
  static const std::vector<std::pair<position, move>> samples = sample_moves();
  std::size_t i = 0;
  for (auto _ : state) {
    // apply_move changes its argument, so each iteration needs a fresh copy; bm_copy_position
    // gives the share to subtract.
    position p = samples[i].first;
    apply_move(p, samples[i].second);
    benchmark::DoNotOptimize(p);
    if (++i == samples.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(bm_apply_move);

// The copy alone, to tell the cost of the move from the cost of the copy.
void bm_copy_position(benchmark::State& state) {
  static const std::vector<std::pair<position, move>> samples = sample_moves();
  std::size_t i = 0;
  for (auto _ : state) {
    position p = samples[i].first;
    benchmark::DoNotOptimize(p);
    if (++i == samples.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(bm_copy_position);

std::vector<bitboard> sample_occupancies() {
  std::mt19937_64 random(2);
  std::vector<bitboard> occupancies(4096);
  // The AND of two random words sets each bit with a chance of one in four, about 16 occupied
  // squares.
  for (bitboard& occupancy : occupancies) occupancy = random() & random();
  return occupancies;
}

template <bitboard (*lookup)(square, bitboard)>
void bm_slider(benchmark::State& state) {
  static const std::vector<bitboard> occupancies = sample_occupancies();
  std::size_t i = 0;
  bitboard sum = 0;
  for (auto _ : state) {
    // The masks need exactly 4096 occupancies. As 4096 is a multiple of 64, an occupancy meets the
    // same square each time round: i = 4100 gives square 4 with occupancy 4.
    sum ^= lookup(static_cast<square>(i & 63), occupancies[i & 4095]);
    ++i;
  }
  // The XOR makes every lookup count towards a result that is used, so none can be dropped, at
  // less cost than a barrier per iteration.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(bm_slider<rook_attacks>)->Name("bm_rook_attacks");
BENCHMARK(bm_slider<bishop_attacks>)->Name("bm_bishop_attacks");
BENCHMARK(bm_slider<queen_attacks>)->Name("bm_queen_attacks");

void bm_update_derived(benchmark::State& state) {
  position p;
  for (auto _ : state) {
    update_derived(p);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(bm_update_derived);

}  // namespace

int main(int argc, char** argv) {
  // The slider benchmarks take no samples from random_game_moves, which would fill the tables
  // itself, so they are filled here before anything runs.
  bench_support::init_tables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
