/*
 * Counts leaves by walking the legal-move tree depth first, copying the position for each move
 * instead of taking moves back. perft_run deepens one ply at a time and compares each finished
 * count with the expected one where there is one. All levels of the walk share one perft_stack: a
 * level writes its list at top, raises top while its children run and then puts it back.
 * perft_fen_test runs both modes on one position, so the split generators and the combined one are
 * held to the same numbers.
 */
#include "movegen/perft.h"

#include <cstdlib>
#include <iostream>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "platform/timestamp.h"
#include "shell/config.h"

namespace varnik {

namespace {

// Subtrees at least this deep look at the stop flag first: often enough to end within a
// millisecond, seldom enough to cost nothing.
constexpr unsigned stop_check_depth = 3;

// A null pointer means the run cannot be stopped. Relaxed order is enough because the flag
// announces no other data.
bool stop_requested(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// The moves of the last ply are counted, not listed.
std::uint64_t count_last_ply(const position& p) { return count_legal_moves(p, calculate_check_map(p)); }

// Leaves below p; returns early, with a partial count, once stop is set.
template <perft_mode mode>
void count_leaves(perft_stack& stack, unsigned depth, const position& p, std::uint64_t& counter,
                  const std::atomic<bool>* stop) {
  // Split mode lists its last ply too, so the capture and non-capture generators are tested on the
  // leaves as well.
  constexpr bool counts_last_ply = mode == perft_mode::all;
  if (counts_last_ply && depth <= 1) {
    counter += count_last_ply(p);
    return;
  }
  if (depth >= stop_check_depth && stop_requested(stop)) return;
  move_info*& top = stack.top();
  move_info* const start = top;
  // The generators check no bound, so room for a full list must be certain before they write.
  if (!stack.has_room(start)) {
    std::cerr << "Perft move stack exhausted" << std::endl;
    std::abort();
  }
  const check_map check = calculate_check_map(p);
  move_info* end = start;
  if constexpr (mode == perft_mode::split) {
    calculate_moves_captures(p, check, end);
    calculate_moves_noncaptures<false>(p, check, end);
  } else {
    calculate_moves(p, check, end);
  }
  if (depth <= 1) {
    counter += static_cast<std::uint64_t>(end - start);
    return;
  }
  // Reserves this level's moves; without it the children would write their lists over the ones
  // this loop is still reading.
  top = end;
  for (const move_info* it = start; it != end; ++it) {
    position next = p;
    apply_move(next, it->m);
    // Counted here rather than one call deeper: most nodes are on the ply before the last.
    if (counts_last_ply && depth == 2) counter += count_last_ply(next);
    else count_leaves<mode>(stack, depth - 1, next, counter, stop);
  }
  // Also reached after a stop, since stopped children return before touching top, so the stack
  // stays balanced for the next depth.
  top = start;
}

}  // namespace

template <perft_mode mode>
void perft_count(perft_stack& stack, unsigned depth, const position& p, std::uint64_t& counter) {
  count_leaves<mode>(stack, depth, p, counter, nullptr);
}

// The template body is visible only here, so these instantiations supply the code that the
// header's extern declarations refer to.
template void perft_count<perft_mode::split>(perft_stack&, unsigned, const position&, std::uint64_t&);
template void perft_count<perft_mode::all>(perft_stack&, unsigned, const position&, std::uint64_t&);

void perft_run(perft_mode mode, const position& p, const std::vector<std::uint64_t>& expected, unsigned max_depth,
               bool verbose, const std::atomic<bool>* stop) {
  if (max_depth == 0) max_depth = static_cast<unsigned>(expected.size());
  perft_stack stack;
  for (unsigned depth = 1; depth <= max_depth; ++depth) {
    if (verbose) std::cerr << "Calculating number of possible moves in " << depth << " plies:" << std::endl;
    std::uint64_t counter = 0;
    const timestamp start = timestamp::now();
    if (mode == perft_mode::split) count_leaves<perft_mode::split>(stack, depth, p, counter, stop);
    else count_leaves<perft_mode::all>(stack, depth, p, counter, stop);
    // Must come before the comparison, or a stopped run would abort as a mismatch.
    if (stop_requested(stop)) return;  // the count of this depth is partial
    const duration elapsed = timestamp::now() - start;
    const bool has_expected = depth <= expected.size();
    const std::uint64_t wanted = has_expected ? expected[depth - 1] : 0;
    if (verbose) {
      std::cerr << "Moves:     " << counter << (has_expected && wanted == counter ? " (pass)" : "") << std::endl;
      std::cerr << "Took:      " << elapsed.milliseconds() << " ms" << std::endl;
      // A position without legal moves counts zero and would divide by zero below.
      if (counter != 0) {
        const std::int64_t per_move = elapsed.picoseconds() / static_cast<std::int64_t>(counter);
        // One decimal by integer arithmetic, cut off rather than rounded: 12370 ps gives 12 and
        // 123 % 10 = 3, printed as 12.3 ns.
        std::cerr << "Time/move: " << per_move / 1000 << "." << (per_move / 100) % 10 << " ns" << std::endl;
        if (!elapsed.empty()) std::cerr << "Moves/s:   " << elapsed.get_items_per_second(counter) << std::endl;
      }
    }
    if (has_expected && wanted != 0 && wanted != counter) {
      std::cerr << "FAIL! Expected " << wanted << " moves." << std::endl;
      std::abort();
    }
    if (verbose) std::cerr << std::endl;
  }
}

void perft_fen_test(const config& conf, std::string_view fen, const std::vector<std::uint64_t>& expected) {
  const position p = parse_fen_or_abort(conf.chess960, fen);
  perft_run(perft_mode::split, p, expected, 0, false);
  std::cerr << "." << std::flush;
  perft_run(perft_mode::all, p, expected, 0, false);
  std::cerr << "." << std::flush;
}

}  // namespace varnik
