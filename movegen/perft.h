#pragma once
// Leaf counts of the legal-move tree, for the console and the self test.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"

namespace varnik {

struct config;

// split: each node generates captures, then quiet moves (as the search does); all: calculate_moves,
// and the last ply only counts the moves.
enum class perft_mode { split, all };

// The deepest count the console asks for: its move lists fit the stack, and deeper counts would
// not end in a lifetime anyway.
constexpr unsigned deepest_console_perft = 30;

// The moves of every level of one run, preallocated so that counting allocates nothing.
class perft_stack {
 public:
  static constexpr std::size_t capacity = 12000;
  static_assert(capacity >= (deepest_console_perft + 1) * move_list_capacity);
  perft_stack() : moves_(std::make_unique<move_info[]>(capacity)), top_(moves_.get()) {}
  move_info*& top() { return top_; }
  // Whether one more level of moves fits above `at`.
  bool has_room(const move_info* at) const { return at + move_list_capacity <= moves_.get() + capacity; }

 private:
  std::unique_ptr<move_info[]> moves_;
  move_info* top_;
};

// Adds the number of leaves `depth` (>= 1) plies below `p` to `counter`.
template <perft_mode mode>
void perft_count(perft_stack& stack, unsigned depth, const position& p, std::uint64_t& counter);

// Counts depth 1, 2, ... up to max_depth (0: as many depths as expected counts). The i-th expected
// count is for depth i + 1; 0 is not checked. A mismatch prints "FAIL! Expected ..." and aborts.
// Verbose output (counts, times, rates) goes to standard error. Once *stop is set (from another
// thread) the run ends within a moment, without a report of the depth it was counting.
void perft_run(perft_mode mode, const position& p, const std::vector<std::uint64_t>& expected, unsigned max_depth,
               bool verbose, const std::atomic<bool>* stop = nullptr);

// The console command: all variant, no expected counts, depths 1 to last_depth (0: until stopped).
inline void perft_console(const position& p, const std::atomic<bool>& stop, unsigned last_depth) {
  perft_run(perft_mode::all, p, {}, last_depth == 0 ? 999999 : last_depth, true, &stop);
}

// One suite entry: both variants, a dot on standard error after each.
void perft_fen_test(const config& conf, std::string_view fen, const std::vector<std::uint64_t>& expected);

extern template void perft_count<perft_mode::split>(perft_stack&, unsigned, const position&, std::uint64_t&);
extern template void perft_count<perft_mode::all>(perft_stack&, unsigned, const position&, std::uint64_t&);

}  // namespace varnik
