#include "uci/varnik_uci.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure_hash_table.h"
#include "movegen/move_parser.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "search/calc_manager.h"
#include "search/game_session.h"
#include "search/strength.h"
#include "search/strength_search.h"
#include "search/time_management.h"
#include "search/transposition_table.h"
#include "shell/config.h"
#include "shell/version.h"
#include "uci/info_line.h"
#include "uci/minimalistic_uci_protocol.h"

namespace varnik::uci {

namespace {

constexpr const char* null_move_text = "0000";  // the answer when there is no move to play

// A ponder search thinks until a hit or a stop: no depth, no clock.
search_request ponder_search(search_request request) {
  request.depth = 0;
  request.time_limit = duration::infinity();
  request.deadline = duration::infinity();
  return request;
}

}  // namespace

class varnik_uci::impl : public new_best_move_callback_base, public thread {
 public:
  impl(config& conf, std::shared_ptr<gui_interface> gui)
      : conf_(&conf), gui_(std::move(gui)), game_(conf.program_dir), calc_(conf) {}

  ~impl() override {
    calc_.abort();
    join();
  }

  void run() override;
  void on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;

  // Ends a running search.
  void abort_and_join();
  // Both tables at their configured sizes, every new page written; true when that took work.
  bool prepare_tables() { return calc_.prepare_tables(*conf_); }
  // A fresh time keeper that starts from the Move Overhead.
  void reset_time_keeper();
  void start_search();
  bool try_book_move();
  bool try_recapture();
  void tell_best_move(move best, move ponder);
  // The answer to a "go": the move found, or the null move when the root has none.
  void tell_result(const calc_result& result);
  // What the search for the move found: reported now, or held back for "stop".
  void finish_search(const calc_result& result);
  // The table's fill, sampled once per iteration.
  unsigned hashfull(int depth);

  config* conf_;
  std::shared_ptr<gui_interface> gui_;
  game_session game_;
  calc_manager calc_;
  uci_time_keeper times_;
  mutex mutex_;
  search_request request_;  // of the running search, or the last one
  bool pondering_ = false;
  calc_result pending_;
  bool holding_ = false;  // pending_ answers the last "go" at the next "stop"
  bool searching_ = false;  // under mutex_: the search thread has not finished its search
  duration move_overhead_ = duration::milliseconds(default_move_overhead_ms);
  int hashfull_depth_ = -1;  // the iteration hashfull_ was sampled in
  unsigned hashfull_ = 0;
};

void varnik_uci::impl::abort_and_join() {
  calc_.abort();
  join();
  pondering_ = false;  // a ponder search that was ended can no longer be hit
}

void varnik_uci::impl::reset_time_keeper() {
  times_ = uci_time_keeper{};
  times_.internal_overhead = move_overhead_;
}

// Under mutex_.
void varnik_uci::impl::start_search() {
  hashfull_depth_ = -1;
  searching_ = true;
  spawn();
}

void varnik_uci::impl::tell_best_move(move best, move ponder) {
  const position& p = game_.current();
  position after_best = p;
  apply_move(after_best, best);
  const bool chess960 = request_.chess960;
  gui_->tell_best_move(move_to_coordinates(chess960, p, best),
                       ponder == no_move ? std::string() : move_to_coordinates(chess960, after_best, ponder));
}

void varnik_uci::impl::tell_result(const calc_result& result) {
  if (result.best_move == no_move)
    gui_->tell_best_move(null_move_text, "");
  else
    tell_best_move(result.best_move, result.ponder_move);
}

// A book move has no search behind it: the line names the book, and the report gives the
// move with the static evaluation after it, at depth 0.
bool varnik_uci::impl::try_book_move() {
  if (!conf_->use_book || game_.plies_played() > last_book_ply || !game_.from_start()) return false;
  const move chosen = game_.book_move();
  if (chosen == no_move) return false;
  const position& p = game_.current();
  gui_->tell_info(info_text("book move " + move_to_coordinates(request_.chess960, p, chosen) + " from " +
                            game_.book().path()));
  position after = p;
  apply_move(after, chosen);
  pawn_structure_hash_table_stats counts;
  const auto score = static_cast<std::int16_t>(-evaluate({&calc_.pawn_table(), counts}, after));
  const move line[] = {chosen, no_move};
  gui_->tell_info(build_info(request_.chess960, 1, p, 0, 0, score, 0, duration(), std::nullopt, line));
  tell_best_move(chosen, no_move);
  return true;
}

// A prepared recapture reports what the search that planned it knew of this position.
bool varnik_uci::impl::try_recapture() {
  const game_session::planned_recapture planned = game_.take_recapture();
  if (planned.answer() == no_move) return false;
  gui_->tell_info(build_info(request_.chess960, 1, game_.current(), planned.depth, 0, planned.score, 0, duration(),
                             std::nullopt, planned.line));
  tell_best_move(planned.answer(), planned.ponder());
  return true;
}

void varnik_uci::impl::run() {
  const bool pondering = pondering_;
  if (pondering) gui_->complain("Pondering...");
  const search_request request = pondering ? ponder_search(request_) : request_;
  // The search at the request's strength (UCI_LimitStrength, UCI_Elo); the plain search without it.
  const calc_result result =
      calc_at_strength(calc_, request, game_.current(), game_.seen(), game_.plies_played(), *this);
  // No root move: the result's score is white's view, and any score but 0 is a mate.
  if (result.best_move == no_move) gui_->tell_info(game_over_info(result.score != 0));
  scoped_lock lock(mutex_);
  searching_ = false;
  if (pondering) {
    // "ponderhit" or "stop" decides.
    pending_ = result;
    holding_ = true;
    return;
  }
  finish_search(result);
}

void varnik_uci::impl::finish_search(const calc_result& result) {
  if (request_.infinite) {
    pending_ = result;
    holding_ = true;
  } else {
    tell_result(result);
  }
  if (result.best_move == no_move) return;  // nothing was timed
  const duration elapsed = timestamp::now() - request_.start;
  gui_->complain("Elapsed: " + std::to_string(elapsed.milliseconds()) + " ms");
  std::ostringstream overhead_line;
  times_.after_move(elapsed, result.extra_time, overhead_line);
  if (!overhead_line.str().empty()) {
    std::string text = overhead_line.str();
    if (text.back() == '\n') text.pop_back();
    gui_->complain(text);
  }
}

unsigned varnik_uci::impl::hashfull(int depth) {
  if (depth != hashfull_depth_) {
    hashfull_ = calc_.hashfull();
    hashfull_depth_ = depth;
  }
  return hashfull_;
}

void varnik_uci::impl::on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth,
                                        std::int16_t score, std::uint64_t nodes, duration elapsed, const move* pv) {
  gui_->tell_info(build_info(request_.chess960, multipv, root, depth, seldepth, score, nodes, elapsed,
                             hashfull(depth), pv));
  // The plan follows the best line only.
  if (multipv == 1) game_.plan_recapture(root, pv, depth, score);
}

varnik_uci::varnik_uci(config& conf, std::shared_ptr<gui_interface> gui)
    : impl_(std::make_shared<impl>(conf, std::move(gui))) {
  impl_->gui_->set_engine_interface(this);
  // Preparing the tables takes a while, so it waits for "ucinewgame", "isready" or "go" instead
  // of delaying the answer to "uci"; a run that never searches never pays for them.
  new_game_record();
}

varnik_uci::~varnik_uci() = default;

void varnik_uci::new_game_record() {
  impl_->abort_and_join();
  impl_->game_.set_position(position(), true);
  impl_->reset_time_keeper();
}

void varnik_uci::new_game() {
  new_game_record();
  impl_->prepare_tables();
}

void varnik_uci::set_position(const std::string& fen) {
  impl& d = *impl_;
  d.abort_and_join();
  if (fen.empty()) {
    d.game_.set_position(position(), true);
  } else {
    // A rejected FEN leaves the game as it was, so no half-read position is ever kept.
    position parsed;
    if (!parse_fen(d.conf_->chess960, fen, parsed)) {
      d.gui_->complain("failed to set position");
      return;
    }
    d.game_.set_position(parsed, false);
  }
}

void varnik_uci::make_moves(const std::string& moves) { make_moves(split_uci_tokens(moves)); }

void varnik_uci::make_moves(const std::vector<std::string>& moves) {
  impl& d = *impl_;
  d.abort_and_join();
  for (const std::string& token : moves) {
    move m = no_move;
    std::string error;
    if (!parse_move(d.game_.current(), token, m, error)) {
      d.gui_->complain(error + ": " + token);
      return;
    }
    d.game_.play(m);
  }
}

search_request varnik_uci::new_request() { return request_with_settings(*impl_->conf_); }

void varnik_uci::go(const search_request& request) {
  impl& d = *impl_;
  d.abort_and_join();
  search_request timed = request;
  // The search's clock starts after the tables are paid for, and the clocks lose what they took.
  if (d.prepare_tables()) restart_clock(timed, timestamp::now());
  scoped_lock lock(d.mutex_);
  d.holding_ = false;
  d.calc_.clear_abort();
  d.request_ = timed;
  d.pondering_ = request.ponder;
  d.times_.compute_limit(timed, d.game_.current().side_to_move == white, d.game_.plies_played());
  d.request_.time_limit = d.times_.budget.time_limit;
  d.request_.deadline = d.times_.budget.deadline;

  const bool must_search =
      d.pondering_ || d.request_.time_limit.is_infinity() || request.infinite || !request.search_moves.empty();
  if (must_search || !(d.try_book_move() || d.try_recapture())) d.start_search();
}

void varnik_uci::ponder_hit() {
  impl& d = *impl_;
  // Only a ponder search can be hit; otherwise there is nothing to turn into a timed search.
  if (!d.pondering_) return;
  d.abort_and_join();
  scoped_lock lock(d.mutex_);
  d.holding_ = false;  // the ponder search's result is no answer any more: the search goes on
  d.calc_.clear_abort();
  // The depth, the time budget and the search moves of the ponder search stay in force.
  d.request_.start = timestamp::now();
  d.start_search();
}

// Every "go" gets one answer; an infinite or ponder search gives it here, the null move when
// the root had none (a GUI stepping through a finished game waits for it all the same).
void varnik_uci::stop() {
  impl& d = *impl_;
  d.abort_and_join();
  scoped_lock lock(d.mutex_);
  if (!d.holding_) return;
  d.holding_ = false;
  d.tell_result(d.pending_);
}

void varnik_uci::quit() { impl_->calc_.abort(); }

void varnik_uci::get_ready() {
  impl& d = *impl_;
  {
    scoped_lock lock(d.mutex_);
    if (d.searching_) return;  // the tables are in use; a new size waits for the next search
  }
  // No search runs, and none can start before this returns: only this thread starts them.
  d.prepare_tables();
}

move varnik_uci::to_move(const std::string& token) {
  move m = no_move;
  std::string error;
  return parse_move(impl_->game_.current(), token, m, error) ? m : no_move;
}

std::string varnik_uci::name() { return name_and_version(); }

std::string varnik_uci::author() { return "Quelmor"; }

std::uint64_t varnik_uci::get_hash_size() { return static_cast<std::uint64_t>(impl_->conf_->memory); }

std::uint64_t varnik_uci::get_min_hash_size() { return transposition_table::min_size_mb; }

void varnik_uci::set_hash_size(std::uint64_t mib) {
  if (mib < transposition_table::min_size_mb) mib = transposition_table::min_size_mb;
  if (mib > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    mib = std::numeric_limits<std::int32_t>::max();
  impl_->conf_->memory = static_cast<std::int32_t>(mib);
}

unsigned varnik_uci::get_threads() { return impl_->conf_->thread_count; }

unsigned varnik_uci::get_max_threads() { return max_thread_count(); }

// A running search keeps the settings of its request: these take effect at the next search.
void varnik_uci::set_threads(unsigned count) { impl_->conf_->thread_count = std::clamp(count, 1u, max_thread_count()); }

// "--nobook" switches the book off even when the file is there, and OwnBook can switch it on again.
bool varnik_uci::use_book() { return impl_->conf_->use_book && impl_->game_.book().is_open(); }

void varnik_uci::set_use_book(bool use) {
  impl_->conf_->use_book = use;
  if (use)
    impl_->game_.book().open(impl_->conf_->program_dir);
  else
    impl_->game_.book().close();
}

void varnik_uci::set_multipv(unsigned count) { impl_->conf_->multipv = std::clamp(count, 1u, max_multipv); }

void varnik_uci::set_chess960(bool enabled) { impl_->conf_->chess960 = enabled; }

void varnik_uci::set_limit_strength(bool limited) { impl_->conf_->limit_strength = limited; }

void varnik_uci::set_elo(int elo) { impl_->conf_->elo = std::clamp(elo, strength_min_elo, strength_max_elo); }

void varnik_uci::set_move_overhead(std::uint64_t ms) {
  impl& d = *impl_;
  scoped_lock lock(d.mutex_);
  d.move_overhead_ = duration::milliseconds(std::min<std::uint64_t>(ms, max_move_overhead_ms));
  d.times_.internal_overhead = d.move_overhead_;
}

void run_uci_mode(config& conf, bool from_stdin) {
  auto protocol = std::make_shared<minimalistic_uci_protocol>();
  {
    varnik_uci engine(conf, protocol);
    protocol->run(from_stdin);
  }
  protocol.reset();
}

}  // namespace varnik::uci
