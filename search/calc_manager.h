#pragma once
// The search driver: hands a search request to the pool of search threads, keeps the result of
// the main thread (or of a helper that searched deeper) and reports the statistics.
#include <cstdint>
#include <memory>

#include "chess/move.h"
#include "platform/duration.h"
#include "search/best_move_callback.h"
#include "search/root_moves.h"
#include "search/search_request.h"

namespace varnik {

struct config;
struct position;
class seen_positions;
class node_statistics;
class transposition_table;
class pawn_structure_hash_table;
class main_task;

struct calc_result {
  std::int16_t score = 0;
  move best_move = no_move;
  move ponder_move = no_move;  // the second move of the best line
  duration extra_time;  // time added because the best move changed
  // The search's last word: the line of the result, its depth, and the search's totals.
  int depth = 1;
  int seldepth = 1;
  std::uint64_t nodes = 0;
  std::uint64_t tbhits = 0;  // nodes the endgame tables answered
  duration elapsed;
  move pv[max_pv_length] = {};  // starting with the best move, ended by a 0 move
};

class calc_manager {
 public:
  // The pool starts with the configured number of threads; both tables start without memory.
  explicit calc_manager(const config& conf);
  ~calc_manager();  // aborts a running search and joins every thread
  calc_manager(const calc_manager&) = delete;
  calc_manager& operator=(const calc_manager&) = delete;

  // Searches root (the game's repetition record: seen) as the request says and blocks until the
  // search is over; the main search runs on the calling thread. Each search gives the table's
  // entries a new age, so that those of earlier searches are replaced first. The score is from the
  // side to move's view, except for a position without root moves (white's view, see the log line).
  calc_result calc(const search_request& request, const position& root, const seen_positions& seen,
                   new_best_move_callback_base& callback);

  // The pool's thread 0 runs the task, which calls calc; false, and nothing runs, when the
  // system gives no thread for it. One task at a time.
  bool run_on_main_thread(main_task& task);
  // Returns once thread 0 has finished its task, if it has one.
  void wait_for_main_thread();

  void abort();  // from another thread: stop the running search
  void clear_abort();  // before the next search after an abort
  node_statistics& stats();
  // Sizes both tables (in MiB) and the pool of threads, and has every processor write every page that is new, so that
  // no search pays for mapping it: a large table faults in page by page, and a search that does it on the clock loses
  // its time. Does nothing when the sizes are those prepared last. Returns whether it prepared anything. Not while a
  // search runs.
  bool prepare_tables(std::uint32_t table_mib, std::uint64_t pawn_table_mib, unsigned threads);
  // Empties both tables (every processor writing its share) and every search thread's memory of
  // earlier searches, so that the next search runs as it would in a fresh process. Not while a
  // search runs.
  void clear_tables();
  // The tables every search of this driver shares; prepared by the front-ends between searches.
  transposition_table& table();
  const transposition_table& table() const;
  pawn_structure_hash_table& pawn_table();
  // Permille of the table holding entries of the running (or last) search, from a small sample.
  unsigned hashfull() const;
  // The nodes the endgame tables answered in the running search, over every thread (the counts
  // are read while the threads write them).
  std::uint64_t tablebase_hits() const;

  struct shared_state;

 private:
  std::unique_ptr<shared_state> state_;
};

}  // namespace varnik
