#pragma once
// The search driver: iterative deepening over the root moves on a pool of search threads.
#include <cstdint>
#include <memory>
#include <set>

#include "chess/move.h"
#include "platform/duration.h"
#include "platform/timestamp.h"

namespace varnik {

struct config;
struct position;
class seen_positions;
class node_statistics;

constexpr int max_pv_length = 61;  // moves of a line, the ending 0 included
constexpr unsigned max_multipv = 99;

struct calc_result {
  std::int16_t score = 0;
  move best_move = no_move;
  move ponder_move = no_move;  // the second move of the best line
  duration extra_time;         // time added because the best move changed
};

// Receives every new best line while the search runs (from the master search thread).
class new_best_move_callback_base {
 public:
  virtual ~new_best_move_callback_base() = default;
  // pv: the line starting with the root move, ended by a 0 move.
  virtual void on_new_best_move(unsigned multipv, const position& pos, int depth, int seldepth,
                                std::int16_t score, std::uint64_t nodes, duration elapsed, const move* pv) = 0;
  // true: only the line that changed is reported; false: every line 1 ... MultiPV each time.
  virtual bool print_only_updates() { return false; }
};

// One line per new best move on standard error ("Best: ..."), as self-play shows them.
class def_new_best_move_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned multipv, const position& pos, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;
};

class null_new_best_move_callback : public new_best_move_callback_base {
 public:
  void on_new_best_move(unsigned, const position&, int, int, std::int16_t, std::uint64_t, duration,
                        const move*) override {}
};

// Root moves the search may choose from: empty = every legal move; holding the 0 move = none.
using allowed_move_set = std::set<move>;

class calc_manager {
 public:
  explicit calc_manager(config& conf);
  ~calc_manager();  // aborts a running search and joins every thread
  calc_manager(const calc_manager&) = delete;
  calc_manager& operator=(const calc_manager&) = delete;

  // Blocks until the search is over. max_depth <= 0: the config's limit alone. An infinite
  // time_limit or deadline means no such limit. The score is from the side to move's view,
  // except for a position without root moves (white's view, see the log line).
  calc_result calc(const position& root, int max_depth, timestamp start, duration time_limit, duration deadline,
                   int search_counter, const seen_positions& seen, new_best_move_callback_base& callback,
                   const allowed_move_set& allowed = allowed_move_set{});

  void abort();        // from another thread: stop the running search
  void clear_abort();  // before the next search after an abort
  void set_multipv(unsigned n);
  node_statistics& stats();

  struct shared_state;

 private:
  std::unique_ptr<shared_state> state_;
};

}  // namespace varnik
