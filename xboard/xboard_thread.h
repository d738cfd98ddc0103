#pragma once
// The thinking thread of the XBoard front-end: searches the game position in the background,
// prints thinking lines and plays its move into the game; ponders and analyses without end.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/duration.h"
#include "platform/thread.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/search_request.h"
#include "search/seen_positions.h"
#include "xboard/thinking_line.h"

namespace varnik {

struct game_state;

class xboard_thread : public thread, public new_best_move_callback_base {
 public:
  explicit xboard_thread(game_state& game);
  ~xboard_thread() override;

  void run() override;
  // Formats and prints one thinking line (called by the search, takes the state mutex).
  void on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;
  bool print_only_updates() override { return true; }

  // With the state mutex held: snapshots what the search needs from the game and starts it.
  // infinite: analyse (or ponder) without end and never move.
  void start_thinking(bool infinite);
  // Without the state mutex: aborts and joins the search. Returns the first move of the last
  // line reported for the engine's own move, 0 if none.
  move stop_thinking();
  // "ping", with the state mutex held: "pong" and the text, once everything before it is done.
  // A search for the engine's move is part of that, so the answer then follows its move (or
  // the end of that search); pondering and analysis are not, and it comes at once.
  void answer_ping(std::string_view text);

  // Both tables at the configured sizes, every new page written (calc_manager::prepare_tables);
  // only while nothing thinks. True when that took work.
  bool prepare_tables();
  // The tables of the searches; read by the console only while nothing thinks.
  transposition_table& table() { return calc_.table(); }
  const transposition_table& table() const { return calc_.table(); }
  pawn_structure_hash_table& pawn_table() { return calc_.pawn_table(); }

  // Depth limit of the searches for a move ("sd"); -1 = none. Under the state mutex.
  void set_depth_limit(int depth) { depth_limit_ = depth; }
  int depth_limit() const { return depth_limit_; }
  // The last thinking line of the running (or last) search; under the state mutex.
  const thinking_report& last_report() const { return last_report_; }

 private:
  // Clears the previous abort; false when a stop arrived before the search could start.
  bool prepare_search();
  // The search for the engine's move. True when pondering follows.
  bool search_for_move();
  void search_without_end();
  // Under the state mutex, after the search for a move: play it or announce the result.
  void finish_search(const calc_result& result);
  // The game position becomes the root of the next search.
  void take_root();
  // The pongs held back while the engine searched for its move; under the state mutex.
  void release_pongs();

  game_state& game_;
  calc_manager calc_;
  search_request request_;
  position root_;
  seen_positions seen_;
  int search_counter_ = 1;
  bool stop_requested_ = false;  // under the state mutex
  move best_so_far_ = no_move;   // under the state mutex
  bool infinite_ = false;        // under the state mutex once the thread runs
  bool searching_for_move_ = false;  // under the state mutex
  std::vector<std::string> held_pongs_;  // under the state mutex
  thinking_report last_report_;          // under the state mutex
  int depth_limit_ = -1;
};

}  // namespace varnik
