/*
 * Searches a fixed list of positions one after another and sums their nodes and time into one
 * result. For each, run_bench parses the FEN, builds a new config, history and manager, sizes the
 * tables, runs the search while a guard mutes the debug output, then prints a line. It carries
 * nothing but the index and the totals from one position to the next.
 */
#include "search/bench.h"

#include <iomanip>
#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "shell/logger.h"

namespace varnik {

namespace {

// Table size decides which entries get overwritten and so can change the node counts: totals
// compare only between runs with equal sizes.
constexpr std::uint32_t bench_table_mib = 16;
constexpr std::uint64_t bench_pawn_table_mib = 1;

// Openings, middlegames with tactics, and endgames of every kind; all legal.
constexpr const char* bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 14",
    "3r1rk1/p4ppp/1qp1b3/4P3/1n6/2N2Q2/PP3PPP/R1B2RK1 w - - 0 18",
    "r1bqr1k1/pp3pbp/2pp1np1/4p3/2PPP3/2N1BP2/PP1QN1PP/R3KB1R w KQ - 0 10",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "8/8/8/4k3/8/4K3/4P3/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/2PK4/8 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "8/8/8/8/5k2/8/3K4/R7 w - - 0 1",
    "6k1/8/8/8/8/8/5Q2/6K1 w - - 0 1",
    "8/3k4/8/8/2B5/8/1N6/4K3 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "2r3k1/pp3ppp/4p3/8/8/1P6/P4PPP/2R3K1 w - - 0 1",
    "8/p7/1p1k4/1P6/P2K4/8/8/8 w - - 0 1",
    "3k4/3P4/3K4/8/8/8/8/8 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 b - - 0 1",
};

// The statistics report of every search would drown the bench lines.
class quiet_diagnostics {
 public:
  // Keeps the current setting for the destructor. Output is muted only when it was on and no log
  // file is open; with an open log file the setting stays as it is.
  quiet_diagnostics() : was_on_(logger::debug_to_stderr()) {
    if (was_on_ && !logger::log_file_open()) logger::set_debug_to_stderr(false);
  }
  // Restores the setting on every way out of the scope, an exception included.
  ~quiet_diagnostics() { logger::set_debug_to_stderr(was_on_); }
  // A copy would restore the setting a second time, at the end of its own life.
  quiet_diagnostics(const quiet_diagnostics&) = delete;
  quiet_diagnostics& operator=(const quiet_diagnostics&) = delete;

 private:
  bool was_on_;
};

}  // namespace

// A position that fails to parse gets a message and adds nothing to the totals, but it still uses
// up its index, so the numbers of later positions do not shift.
bench_result run_bench(std::ostream& per_position, std::ostream& summary, int depth,
                       std::shared_ptr<const nnue_network> network) {
  bench_result total;
  const unsigned count = sizeof(bench_positions) / sizeof(bench_positions[0]);
  unsigned index = 0;
  for (const char* fen : bench_positions) {
    ++index;
    // Fresh table, pawn table, contexts and counters for every position.
    config conf;
    // With several threads the node count would vary with their timing from run to run.
    conf.thread_count = 1;
    position root;
    std::string error;
    if (!parse_fen(conf.chess960, fen, root, &error)) {
      per_position << "Bench position " << index << " is not valid: " << error << std::endl;
      continue;
    }
    seen_positions seen;
    // A FEN carries no earlier moves, so the root's hash is all the history there is.
    seen.reset(root.hash);
    calc_manager manager(conf);
    manager.table().init(bench_table_mib);
    manager.pawn_table().set_size(bench_pawn_table_mib, true);
    null_new_best_move_callback callback;
    calc_result result;
    // Taken after the tables are set up, so their allocation is not timed; the search gets the
    // same starting point.
    const timestamp start = timestamp::now();
    {
      quiet_diagnostics quiet;
      search_request request = request_with_settings(conf);
      request.depth = depth;
      request.network = network;
      request.start = start;
      result = manager.calc(request, root, seen, callback);
    }
    const duration elapsed = timestamp::now() - start;
    // Read before the iteration ends, since the manager and its counters go with it.
    const std::uint64_t nodes = manager.stats().total_full_width() + manager.stats().total_quiescence();
    total.nodes += nodes;
    total.elapsed += elapsed;
    per_position << "Position " << std::setw(2) << index << "/" << count << ": " << std::setw(10) << nodes
                 << " nodes, score " << std::setw(6) << result.score << ", best move "
                 << (result.best_move != no_move ? move_to_long(root, result.best_move, false) : std::string("none"))
                 << ", " << elapsed.milliseconds() << " ms" << std::endl;
  }
  // The rate comes from the sums, not from averaging the rates of the positions: 1000 nodes in 1
  // ms and 1000 in 3 ms give 2000 in 4 ms, or 500000 per second, where the average would be
  // 666667.
  total.nodes_per_second = total.elapsed.empty() ? 0 : total.elapsed.get_items_per_second(total.nodes);
  summary << total.nodes << " nodes " << total.nodes_per_second << " nps" << std::endl;
  return total;
}

}  // namespace varnik
