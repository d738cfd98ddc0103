#include "xboard/xboard_thread.h"

#include <iomanip>
#include <sstream>
#include <string>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/score_bounds.h"
#include "movegen/movegen.h"
#include "platform/mutex.h"
#include "search/root_moves.h"
#include "search/strength_search.h"
#include "shell/config.h"
#include "shell/logger.h"
#include "xboard/game_state.h"
#include "xboard/output_notation.h"

namespace varnik {

xboard_thread::xboard_thread(game_state& game) : game_(game), calc_(game.conf) {}

xboard_thread::~xboard_thread() { stop_thinking(); }

void xboard_thread::take_root() {
  root_ = game_.pos();
  seen_ = game_.session.seen();
}

bool xboard_thread::prepare_tables() { return calc_.prepare_tables(game_.conf); }

void xboard_thread::start_thinking(bool infinite) {
  join();  // every command stops the previous search before a new one starts
  // The search's clock starts after the tables are paid for, and the game's clock loses what
  // they took.
  if (prepare_tables()) {
    const timestamp prepared = timestamp::now();
    if (!game_.clock.time_left.is_infinity()) game_.clock.time_left -= prepared - game_.receive_time;
    game_.receive_time = prepared;
  }
  stop_requested_ = false;
  best_so_far_ = no_move;
  infinite_ = infinite;
  searching_for_move_ = !infinite;
  take_root();
  search_counter_ = game_.ply_count;
  request_ = request_with_settings(game_.conf);
  request_.excluded_moves = game_.excluded_moves;
  request_.start = game_.receive_time;
  request_.infinite = infinite;
  if (!infinite) {
    game_.clock.ply_count = static_cast<std::uint64_t>(game_.ply_count);
    const time_budget budget = game_.clock.compute_limits();
    request_.time_limit = budget.time_limit;
    request_.deadline = budget.deadline;
    request_.depth = depth_limit_;
  }
  spawn();
}

move xboard_thread::stop_thinking() {
  {
    scoped_lock lock(game_.state_mutex);
    stop_requested_ = true;
  }
  calc_.abort();
  join();
  scoped_lock lock(game_.state_mutex);
  release_pongs();  // the search they waited for is over
  const move best = best_so_far_;
  best_so_far_ = no_move;
  return best;
}

void xboard_thread::answer_ping(std::string_view text) {
  std::string pong = "pong";
  if (!text.empty()) pong += " " + std::string(text);
  held_pongs_.push_back(pong + "\n");
  if (!searching_for_move_) release_pongs();
}

void xboard_thread::release_pongs() {
  searching_for_move_ = false;
  for (const std::string& pong : held_pongs_) game_.out << pong;
  held_pongs_.clear();
}

// The calc_manager is never called with the state mutex held, so the search threads (which take
// it to report) and this thread cannot wait for each other.
bool xboard_thread::prepare_search() {
  calc_.clear_abort();
  scoped_lock lock(game_.state_mutex);
  return !stop_requested_;
}

void xboard_thread::run() {
  if (!prepare_search()) return;
  bool infinite;
  {
    scoped_lock lock(game_.state_mutex);
    infinite = infinite_;
  }
  if (!infinite && !search_for_move()) return;
  if (infinite || prepare_search()) search_without_end();
}

bool xboard_thread::search_for_move() {
  // The search at the request's strength (UCI_LimitStrength, UCI_Elo); the plain search without it.
  const calc_result result = calc_at_strength(calc_, request_, root_, seen_, search_counter_, *this);
  scoped_lock lock(game_.state_mutex);
  if (stop_requested_) return false;  // the loop discarded this search
  finish_search(result);
  if (!infinite_) return false;
  take_root();
  request_.excluded_moves.clear();
  request_.start = timestamp::now();
  return true;
}

void xboard_thread::finish_search(const calc_result& result) {
  game_state& g = game_;
  const move m = result.best_move;
  if (m != no_move && is_legal_by_generation(g.pos(), m)) {
    g.out << "move " + move_to_output(g.conf, g.pos(), m) + "\n";
    make_game_move(g, m);
    const score base = g.pos().side_to_move == black ? -g.pos().base_eval : g.pos().base_eval;
    logger::debug_stream() << "  ; Current base evaluation: " << base << " centipawns, forecast " << result.score
                           << '\n';
    infinite_ = g.conf.ponder;
  } else if (m != no_move) {
    logger::debug_stream() << "Search returned a move that is not legal here; it is not played\n";
  } else if (result.score == score_infinite) {
    g.out << white_wins_line;
  } else if (result.score == -score_infinite) {
    g.out << black_wins_line;
  } else {
    g.out << draw_line;
  }
  best_so_far_ = no_move;  // the game has moved on
  release_pongs();
  const duration elapsed = timestamp::now() - request_.start;
  logger::debug_stream() << "Elapsed: " << elapsed.milliseconds() << " ms\n";
  g.clock.after_move({request_.time_limit, request_.deadline}, elapsed, result.extra_time, logger::debug_stream());
}

// Pondering and analysis think without end: no depth limit, no clock.
void xboard_thread::search_without_end() {
  logger::debug_stream() << "Pondering...\n";
  search_request without_end = request_;
  without_end.depth = 0;
  without_end.time_limit = duration::infinity();
  without_end.deadline = duration::infinity();
  calc_.calc(without_end, root_, seen_, search_counter_, *this);
}

void xboard_thread::on_new_best_move(unsigned, const position& root, int depth, int, std::int16_t score,
                                     std::uint64_t nodes, duration elapsed, const move* pv) {
  scoped_lock lock(game_.state_mutex);
  if (stop_requested_ && best_so_far_ != no_move) return;
  std::ostringstream line;
  line << std::setw(2) << depth << ' ' << std::setw(7) << score << ' ' << std::setw(6)
       << elapsed.milliseconds() / 10 << ' ' << std::setw(10) << nodes << ' ';
  position p = root;
  for (int i = 0; i < max_pv_length && pv[i] != no_move; ++i) {
    line << move_to_san(p, pv[i]) << ' ';
    apply_move(p, pv[i]);
  }
  line << '\n';
  if (game_.post)
    game_.out << line.str();
  else
    logger::debug_stream() << line.str();
  // Lines of pondering and analysis are no moves of the engine and plan no recapture.
  if (infinite_) return;
  best_so_far_ = pv[0];
  game_.session.plan_recapture(root, pv, depth, score);
}

}  // namespace varnik
