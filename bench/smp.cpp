// Shared-search speed: time to a fixed depth and nodes per second over a set of middlegame
// positions with 1, 2, 4 and 8 search threads (or the counts given after the depth), and the
// nodes searched to that depth against the first count's (the helpers' overhead).
//   bench_smp [depth] [threads ...]
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "bench/fixed_depth_search.h"
#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/position.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "platform/timestamp.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "shell/logger.h"

namespace {

using namespace varnik;

constexpr int default_depth = 10;
// The same at each thread count, so the rows of the report differ in threads and not in table
// size.
constexpr std::int32_t table_mib = 64;
constexpr std::int32_t pawn_table_mib = 1;

constexpr const char* middlegames[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 14",
    "3r1rk1/p4ppp/1qp1b3/4P3/1n6/2N2Q2/PP3PPP/R1B2RK1 w - - 0 18",
    "r1bqr1k1/pp3pbp/2pp1np1/4p3/2PPP3/2N1BP2/PP1QN1PP/R3KB1R w KQ - 0 10",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R b KQkq - 1 6",
    "r2qkb1r/pp1n1ppp/2p1pn2/3p1b2/2PP4/1QN1PN2/PP3PPP/R1B1KB1R w KQkq - 2 7",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 3 6",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 8",
    "r2q1rk1/1b1nbppp/pp1ppn2/8/2PNP3/1PN1B3/P3BPPP/R2Q1RK1 w - - 2 11",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1BP2/P2QB1PP/2RR2K1 w - - 5 15",
    "r4rk1/pp1qppbp/2np1np1/2p5/2P1P3/2NP1NP1/PP3PBP/R2Q1RK1 w - - 1 10",
};

struct totals {
  std::uint64_t nodes = 0;
  duration elapsed;
  double cpu_seconds = 0;  // of every thread of the process while the searches ran
};

// Adds up nodes and times over the positions, so rates taken from the sums give long searches more
// weight: a million nodes in 1 s and another million in 3 s make 500000 nodes per second, not the
// mean of the two rates.
totals search_all(unsigned threads, int depth) {
  totals sum;
  for (const char* fen : middlegames) {
    config conf;
    conf.thread_count = threads;
    conf.memory = table_mib;
    conf.pawn_hash_size = pawn_table_mib;
    position root;
    std::string error;
    // A position that does not parse is reported and adds nothing to the sums. It is skipped at
    // each thread count alike, so the rows stay comparable.
    if (!parse_fen(conf.chess960, fen, root, &error)) {
      std::cerr << "Bench position is not valid: " << fen << ": " << error << std::endl;
      continue;
    }
    bench_support::fixed_depth_search search(conf, root);
    // Started after the search object is built, so its construction stays out of the elapsed time.
    const timestamp start = timestamp::now();
    // run returns processor seconds, which add up over threads: four busy threads can use up to 4
    // s of it in 1 s of elapsed time.
    sum.cpu_seconds += search.run(search.request(depth));
    sum.elapsed += timestamp::now() - start;
    // Full-width and quiescence nodes both count, in the rates as well as in the nodes ratio.
    sum.nodes += search.stats().total_full_width() + search.stats().total_quiescence();
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  init_magic_tables();
  init_pst();
  init_eval_values();
  zobrist_init();
  logger::set_debug_to_stderr(false);  // no statistics report after every search
  const int depth = argc > 1 ? std::atoi(argv[1]) : default_depth;
  std::vector<unsigned> counts;
  // Thread counts start at the second argument, so they can be given only together with a depth.
  for (int i = 2; i < argc; ++i) counts.push_back(static_cast<unsigned>(std::atoi(argv[i])));
  if (counts.empty()) counts = {1, 2, 4, 8};

  std::cout << sizeof(middlegames) / sizeof(middlegames[0]) << " middlegame positions to depth " << depth << ", "
            << max_thread_count() << " processors online" << std::endl;
  std::cout << "threads    time ms        nodes        nps  time-to-depth speed-up  nps ratio  nps/thread"
               "  nodes/cpu-s  cpu efficiency  nodes ratio"
            << std::endl;
  double base_ms = 0;
  double base_nps = 0;
  double base_cpu_rate = 0;
  double base_nodes = 0;
  for (unsigned threads : counts) {
    const totals t = search_all(threads, depth);
    // A tick is taken as a microsecond: 2500000 ticks make 2500 ms. The fraction is kept for the
    // ratios and cut off only when printed.
    const double ms = static_cast<double>(t.elapsed.ticks()) / 1000.0;
    // Nodes per second of elapsed time: 3000000 nodes in 1500 ms give 2000000. A zero time gives 0
    // instead of a division by zero.
    const double nps = ms > 0 ? static_cast<double>(t.nodes) * 1000.0 / ms : 0;
    // Nodes per second of processor time, so waiting for a free processor does not lower it as it
    // lowers nps.
    const double cpu_rate = t.cpu_seconds > 0 ? static_cast<double>(t.nodes) / t.cpu_seconds : 0;
    // The first row becomes the base of all ratios, with a zero base_ms meaning that none is set
    // yet. With the arguments "10 4 8" the row for 8 threads is compared with the one for 4.
    if (base_ms == 0) {
      base_ms = ms;
      base_nps = nps;
      base_cpu_rate = cpu_rate;
      base_nodes = static_cast<double>(t.nodes);
    }
    // Speed-up divides the base time by this one, so 8000 ms against 2500 ms prints 3.20. The
    // nps/thread column divides the nps ratio by the thread count, so a ratio of 3.60 with 4
    // threads prints 0.90; it reads as efficiency when the base row has one thread. A nodes ratio
    // of 1.25 means a quarter more nodes than the base for the same depth.
    std::cout << std::setw(7) << threads << std::setw(11) << static_cast<std::uint64_t>(ms) << std::setw(13) << t.nodes
              << std::setw(11) << static_cast<std::uint64_t>(nps) << std::fixed << std::setprecision(2) << std::setw(15)
              << (ms > 0 ? base_ms / ms : 0) << std::setw(20) << (base_nps > 0 ? nps / base_nps : 0) << std::setw(12)
              << (base_nps > 0 ? nps / base_nps / threads : 0) << std::setw(13) << static_cast<std::uint64_t>(cpu_rate)
              << std::setw(16) << (base_cpu_rate > 0 ? cpu_rate / base_cpu_rate : 0) << std::setw(13)
              << (base_nodes > 0 ? static_cast<double>(t.nodes) / base_nodes : 0) << std::defaultfloat << std::endl;
  }
  return 0;
}
