#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <sstream>

#include "chess/make_move.h"
#include "chess/position.h"
#include "chess/score_bounds.h"
#include "eval/evaluate.h"
#include "eval/evaluation_report.h"
#include "eval/nnue_network.h"
#include "eval/win_draw_loss.h"
#include "eval/pawn_structure_hash_table.h"
#include "movegen/movegen.h"
#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/mate_line.h"
#include "search/statistics.h"
#include "search/strength.h"
#include "search/strength_search.h"
#include "search/transposition_table.h"
#include "shell/config.h"

namespace varnik {

namespace {

// A search without end thinks until it is stopped: no clock.
search_request without_clock(search_request request) {
  request.time_limit = duration::infinity();
  request.deadline = duration::infinity();
  return request;
}

// A ponder search thinks until a hit or a stop: no depth either.
search_request ponder_search(search_request request) {
  request = without_clock(request);
  request.depth = 0;
  return request;
}

// A book move or a prepared recapture may answer a search for a move over every root move; a
// search asked for more (analysis, pondering, chosen root moves) gets one.
bool allows_quick_answer(const search_request& request, engine_options::quick rule) {
  if (rule == engine_options::quick::never || (rule == engine_options::quick::when_timed && !request.timed()))
    return false;
  return !request.ponder && !request.infinite && request.search_moves.empty() && request.excluded_moves.empty();
}

std::string elapsed_line(duration elapsed) { return "Elapsed: " + std::to_string(elapsed.milliseconds()) + " ms"; }

}  // namespace

class engine::impl : public thread, public new_best_move_callback_base, public setting_effects {
 public:
  impl(const config& start, engine_listener& listener, const engine_options& options)
      : listener_(listener),
        options_(options),
        program_dir_(start.program_dir),
        pawn_table_mib_(static_cast<std::uint64_t>(start.effective_pawn_hash_size())),
        start_values_(starting_settings(start)),
        table_by_default_(!start.memory_given),
        values_(start_values_),
        game_(start.program_dir),
        calc_(start),
        clock_(options.first_lag),
        network_(network_for_settings(values_.use_network, values_.network_file).network) {
    // The command line checked its file; one that went bad since leaves the classical evaluation.
    values_.use_network = network_ != nullptr;
    values_.own_book = open_book(values_.own_book);
    clock_.set_move_overhead(move_overhead());
    // Tables named on the command line load now, and are told as a GUI's setting would be.
    if (!values_.syzygy_path.empty()) find_setting(setting_name::syzygy_path)->on_change(values_, values_, *this);
  }

  ~impl() override { end_search(); }

  void run() override;
  void on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;
  bool print_only_updates() override { return options_.reports_changed_lines_only; }
  void on_current_move(move m, unsigned number, duration elapsed) override;

  // Ends the running search; a search for a move reports as at its end.
  void end_search();
  // Both tables at their configured sizes, every new page written; true when that took work.
  bool prepare_tables() {
    if (table_by_default_) share_memory();
    return calc_.prepare_tables(static_cast<std::uint32_t>(values_.table_mib), pawn_table_mib_,
                                static_cast<unsigned>(values_.threads));
  }
  // The first table made at the default size takes at most a third of the memory available then.
  void share_memory();
  // A request that carries the settings, the tables, and no limit.
  search_request request_with_settings() const;
  duration move_overhead() const {
    return duration::milliseconds(static_cast<std::uint64_t>(values_.move_overhead_ms));
  }
  // What a setting's change does (setting_effects), on the front-end's thread.
  bool open_book(bool open) override;
  void clear_tables() override;
  void set_move_overhead(duration overhead) override;
  tablebase_report load_tablebases(const std::string& folders) override;
  void set_network(std::shared_ptr<const nnue_network> network) override;
  void tell(const std::string& line) override;
  void refuse(const std::string& why) override;
  // Under mutex_: the search of request_ starts on the thinking thread.
  void start_search();
  // Under mutex_, on the calling thread: a book move or the prepared recapture; false if neither.
  bool try_book_move(timestamp start);
  bool try_recapture(timestamp start);
  void play_quick_move(chosen_move& chosen, timestamp start);
  // Under mutex_, after the search for a move: report its move (or hold it) and keep the clock.
  // True when the engine thinks on, pondering after its own move.
  bool finish_search(const calc_result& result);
  void report_move(const calc_result& result);
  void report_totals(const calc_result& result);
  // Under mutex_: the whole held result of an infinite or ponder search.
  void report_held();
  void diagnose(const std::string& line) { listener_.on_diagnostic(line); }
  void diagnose_lines(const std::ostringstream& text);
  // The table's fill, sampled once per iteration.
  unsigned hashfull(int depth);
  // Under mutex_: the thinking thread is done.
  void search_over();
  // A line of this search, with its notation and, when they are shown, its chances.
  thought thought_of(const position& root, int depth, int seldepth, std::int16_t score, std::uint64_t nodes,
                     std::uint64_t tbhits, duration elapsed, const move* pv, unsigned table_fill) const {
    thought line;
    line.root = &root;
    line.depth = depth;
    line.seldepth = seldepth;
    line.score = score;
    line.nodes = nodes;
    line.tbhits = tbhits;
    line.elapsed = elapsed;
    line.pv = pv;
    line.hashfull = table_fill;
    line.chess960 = request_.chess960;
    add_chances(line);
    return line;
  }
  // The line's chances, when they are shown.
  void add_chances(thought& line) const {
    if (values_.show_wdl) line.wdl = expected_win_draw_loss(line.score, *line.root);
  }
  // Under mutex_: a line with a mate score goes out only as that mate, completed from the table
  // where the search's line stops short of it or strays from it. False when it cannot be shown.
  bool shows_its_mate(thought& line);
  // Under mutex_: a line that must go out, with a mate score only when it shows the mate.
  void show_mate_or_score(thought& line);

  engine_listener& listener_;
  const engine_options options_;
  const std::string program_dir_;  // where the book is
  const std::uint64_t pawn_table_mib_;
  const setting_values start_values_;
  bool table_by_default_;  // no size was asked for, and the first table is still to be made
  // Written on the front-end's thread under mutex_, so that the thinking thread reads them under
  // mutex_ and the front-end's thread without it.
  setting_values values_;
  game_session game_;
  calc_manager calc_;
  clock_keeper clock_;
  // Replaced only while no search runs: every search thread probes it without a lock.
  tb::tablebases tablebases_;

  mutex mutex_;  // the state below, shared with the thinking thread
  search_request request_;  // of the running search, or the last one
  position root_;           // its root
  bool pondering_ = false;  // a ponder search, which ponder_hit turns into the search for the move
  bool for_move_ = false;   // a search for a move runs: move_now may end it
  bool searching_ = false;  // the thinking thread has not finished its search
  bool discarding_ = false; // cancel: nothing more is reported
  bool holding_ = false;    // held_ answers the last search at the next stop
  calc_result held_;
  std::shared_ptr<const nnue_network> network_;  // of the next search; none: the classical evaluation
  condition answered_;      // the search for a move has answered, or the search is over
  int hashfull_depth_ = -1;
  unsigned hashfull_ = 0;
  duration current_move_told_;  // when the root move searched was last told, in the search's time
  // The root move searched and its number, packed so that a reader gets the two together.
  std::atomic<std::uint32_t> root_move_searched_{0};
  move shown_line_[max_pv_length] = {};  // a completed mate line, while it is told
};

bool engine::impl::shows_its_mate(thought& line) {
  const int plies = mate_line_plies(line.score);
  if (plies == 0) return true;
  unsigned length = 0;
  for (; length + 1 < max_pv_length && line.pv[length] != no_move; ++length) shown_line_[length] = line.pv[length];
  shown_line_[length] = no_move;
  if (!complete_mate_line(calc_.table(), *line.root, shown_line_, plies)) return false;
  line.pv = shown_line_;
  return true;
}

// A mate the line cannot show is still a won (or lost) game: the score says so without a mate.
void engine::impl::show_mate_or_score(thought& line) {
  if (shows_its_mate(line)) return;
  line.score = static_cast<std::int16_t>(line.score > 0 ? mate_score_threshold : -mate_score_threshold);
  add_chances(line);
}

void engine::impl::end_search() {
  calc_.abort();
  join();
  pondering_ = false;  // a ponder search that was ended can no longer be hit
}

void engine::impl::start_search() {
  root_ = game_.current();
  searching_ = true;
  discarding_ = false;
  holding_ = false;
  for_move_ = !request_.infinite && !request_.ponder;
  spawn();
}

void engine::impl::search_over() {
  searching_ = false;
  for_move_ = false;
  answered_.signal();
}

// Each line as it was written: the clock's lines end with a blank, as their readers know them.
void engine::impl::diagnose_lines(const std::ostringstream& text) {
  std::istringstream lines(text.str());
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) diagnose(line);
}

unsigned engine::impl::hashfull(int depth) {
  if (depth != hashfull_depth_) {
    hashfull_ = calc_.hashfull();
    hashfull_depth_ = depth;
  }
  return hashfull_;
}

void engine::impl::play_quick_move(chosen_move& chosen, timestamp start) {
  chosen.chess960 = chosen.line.chess960 = request_.chess960;
  add_chances(chosen.line);
  show_mate_or_score(chosen.line);
  if (options_.plays_own_moves) {
    game_.play(chosen.best);
    chosen.game_after = &game_;
  }
  listener_.on_move(chosen);
  clock_.after_quick_move(timestamp::now() - start);
}

// A book move has no search behind it: its line is the move with the static evaluation after it,
// at depth 0.
bool engine::impl::try_book_move(timestamp start) {
  if (!values_.own_book || game_.plies_played() > last_book_ply || !game_.from_start()) return false;
  const move m = game_.book_move();
  if (m == no_move) return false;
  root_ = game_.current();
  position after = root_;
  apply_move(after, m);
  // The tables may not be paid for yet: the evaluation caches nothing.
  pawn_structure_hash_table_stats counts;
  const move line[] = {m, no_move};
  chosen_move chosen;
  chosen.root = &root_;
  chosen.best = m;
  chosen.source = found_by::book;
  chosen.book_path = game_.book().path();
  chosen.line.root = &root_;
  chosen.line.score = static_cast<std::int16_t>(-evaluate_with(network_.get(), {nullptr, counts}, after));
  chosen.line.pv = line;
  play_quick_move(chosen, start);
  return true;
}

// A prepared recapture comes with what the search that planned it knew of this position.
bool engine::impl::try_recapture(timestamp start) {
  const game_session::planned_recapture planned = game_.take_recapture();
  if (planned.answer() == no_move) return false;
  root_ = game_.current();
  chosen_move chosen;
  chosen.root = &root_;
  chosen.best = planned.answer();
  chosen.ponder = planned.ponder();
  chosen.source = found_by::recapture;
  chosen.line.root = &root_;
  chosen.line.depth = planned.depth;
  chosen.line.seldepth = planned.seldepth;
  chosen.line.score = planned.score;
  chosen.line.pv = planned.line;
  play_quick_move(chosen, start);
  return true;
}

void engine::impl::report_move(const calc_result& result) {
  chosen_move chosen;
  chosen.root = &root_;
  chosen.best = result.best_move;
  chosen.ponder = result.ponder_move;
  chosen.score = result.score;
  chosen.chess960 = request_.chess960;
  if (options_.plays_own_moves && result.best_move != no_move) {
    if (!is_legal_by_generation(game_.current(), result.best_move)) {
      diagnose("Search returned a move that is not legal here; it is not played");
      return;
    }
    game_.play(result.best_move);
    chosen.game_after = &game_;
  }
  listener_.on_move(chosen);
  if (chosen.game_after != nullptr) {
    const position& now = game_.current();
    const score base = now.side_to_move == black ? -now.base_eval : now.base_eval;
    std::ostringstream line;
    line << "  ; Current base evaluation: " << base << " centipawns, forecast " << result.score;
    diagnose(line.str());
  }
}

// The last word of a search before its move: its line with the final totals, the line a GUI
// records for the move.
void engine::impl::report_totals(const calc_result& result) {
  if (result.best_move == no_move) return;
  thought line = thought_of(root_, result.depth, result.seldepth, result.score, result.nodes, result.tbhits,
                            result.elapsed, result.pv, calc_.hashfull());
  show_mate_or_score(line);
  listener_.on_thought(line);
}

void engine::impl::report_held() {
  holding_ = false;
  report_totals(held_);
  report_move(held_);
}

bool engine::impl::finish_search(const calc_result& result) {
  if (request_.infinite) {
    held_ = result;
    holding_ = true;
    return false;
  }
  report_totals(result);
  report_move(result);
  for_move_ = false;
  answered_.signal();
  if (result.best_move == no_move) return false;  // nothing was timed
  const duration elapsed = timestamp::now() - request_.start;
  diagnose(elapsed_line(elapsed));
  std::ostringstream log;
  clock_.after_search({request_.time_limit, request_.deadline}, elapsed, result.extra_time, log);
  diagnose_lines(log);
  return options_.plays_own_moves && values_.ponder;
}

// The searches of one start: the one asked for, then, when the engine plays its own moves and
// ponders, a search without end of the position after its move.
void engine::impl::run() {
  for (;;) {
    bool pondering;
    search_request request;
    {
      scoped_lock lock(mutex_);
      pondering = pondering_;
      request = pondering ? ponder_search(request_) : request_;
      request.network = network_;
      hashfull_depth_ = -1;
      current_move_told_ = duration();
      root_move_searched_.store(0, std::memory_order_relaxed);
    }
    if (pondering || request.infinite) diagnose("Pondering...");
    // A search for a move plays at the request's strength (UCI_LimitStrength, UCI_Elo);
    // pondering and analysis think at full strength.
    const bool for_move = !pondering && !request.infinite;
    const calc_result result = for_move ? calc_at_strength(calc_, request, root_, game_.seen(), *this)
                                        : calc_.calc(request, root_, game_.seen(), *this);
    scoped_lock lock(mutex_);
    if (discarding_) return search_over();
    // No root move: the score is white's view, and any score but 0 is a mate.
    if (result.best_move == no_move) listener_.on_game_over(result.score != 0);
    if (pondering) {
      // "ponderhit" or "stop" decides.
      held_ = result;
      holding_ = true;
      return search_over();
    }
    if (!finish_search(result)) return search_over();
    request_ = without_clock(request_with_settings());
    request_.infinite = true;
    request_.start = timestamp::now();
    root_ = game_.current();
    // A cancel given before this clear has set discarding_, which the next turn of the loop sees.
    lock.unlock();
    calc_.clear_abort();
    lock.lock();
    if (discarding_) return search_over();
  }
}

void engine::impl::on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth,
                                    std::int16_t score, std::uint64_t nodes, duration elapsed, const move* pv) {
  scoped_lock lock(mutex_);
  if (discarding_) return;
  // The plan follows the best line only, as the search gave it.
  if (multipv == 1) game_.plan_recapture(root, pv, depth, seldepth, score);
  const std::uint64_t tbhits = request_.tablebases.tables != nullptr ? calc_.tablebase_hits() : 0;
  thought line = thought_of(root, depth, seldepth, score, nodes, tbhits, elapsed, pv, hashfull(depth));
  line.multipv = multipv;
  // A mate the line does not show yet waits for a line that does.
  if (shows_its_mate(line)) listener_.on_thought(line);
}

// Every root move searched is kept for whoever asks; a long search also tells it, from its third
// second, four times a second at most.
void engine::impl::on_current_move(move m, unsigned number, duration elapsed) {
  root_move_searched_.store(std::uint32_t{m} | std::uint32_t{number} << 16, std::memory_order_relaxed);
  constexpr std::uint64_t first_told_ms = 3000;
  constexpr std::uint64_t told_every_ms = 250;
  if (elapsed < duration::milliseconds(first_told_ms) ||
      elapsed - current_move_told_ < duration::milliseconds(told_every_ms))
    return;
  scoped_lock lock(mutex_);
  if (discarding_) return;
  current_move_told_ = elapsed;
  listener_.on_current_move(root_, m, number, request_.chess960);
}

engine::engine(const config& start, engine_listener& listener, const engine_options& options)
    : impl_(std::make_unique<impl>(start, listener, options)) {}

engine::~engine() = default;

void engine::new_game() {
  impl& d = *impl_;
  d.end_search();
  d.game_.set_position(position(), true);
  // What the keeper learned goes with the game; what it was told to do stays.
  const duration unbounded = d.clock_.unbounded_move_time();
  d.clock_ = clock_keeper(d.options_.first_lag);
  d.clock_.set_move_overhead(d.move_overhead());
  d.clock_.set_unbounded_move_time(unbounded);
}

void engine::set_position(const position& p, bool from_start) {
  impl_->end_search();
  impl_->game_.set_position(p, from_start);
}

void engine::play(move m) {
  impl_->end_search();
  impl_->game_.play(m);
}

bool engine::take_back(unsigned plies) {
  impl& d = *impl_;
  d.end_search();
  if (!d.game_.take_back(plies)) return false;
  d.clock_.forget_own_moves();
  return true;
}

const game_session& engine::game() const { return impl_->game_; }

// Engines started side by side each see what the ones before them took.
void engine::impl::share_memory() {
  table_by_default_ = false;
  if (values_.table_mib != start_values_.table_mib) return;  // a GUI chose another size
  const auto share = static_cast<std::int64_t>(default_table_mib(physical_memory_mib(), available_memory_mib()));
  const setting_row& row = *find_setting(setting_name::hash);
  scoped_lock lock(mutex_);
  values_.table_mib = std::clamp(std::min(values_.table_mib, share), row.low, row.high);
}

search_request engine::impl::request_with_settings() const {
  search_request request;
  request.multipv = static_cast<unsigned>(values_.multipv);
  request.threads = static_cast<unsigned>(values_.threads);
  request.chess960 = values_.chess960;
  request.max_depth = static_cast<int>(values_.depth_limit);
  request.strength = {values_.limit_strength, static_cast<int>(values_.elo)};
  request.tablebases = {.tables = tablebases_.summary().wdl_tables > 0 ? &tablebases_ : nullptr,
                        .probe_depth = static_cast<int>(values_.syzygy_probe_depth),
                        .probe_limit = static_cast<int>(values_.syzygy_probe_limit),
                        .fifty_move_rule = values_.syzygy_fifty_move_rule};
  return request;
}

search_request engine::new_request() const { return impl_->request_with_settings(); }

void engine::think(search_request request) {
  impl& d = *impl_;
  d.end_search();
  const bool budget_given = request.timed();
  auto set_budget = [&](duration spent) {
    if (request.infinite || budget_given) return;
    const bool other_limit = request.depth > 0 || request.nodes != 0 || request.mate != 0 || request.max_depth < max_search_ply;
    const time_budget budget = d.clock_.budget(d.game_.plies_played(), other_limit, spent);
    request.time_limit = budget.time_limit;
    request.deadline = budget.deadline;
  };
  set_budget(duration());
  {
    // A move found without a search needs no tables: it is played before they are paid for.
    scoped_lock lock(d.mutex_);
    d.holding_ = false;
    if (allows_quick_answer(request, d.options_.quick_answers)) {
      d.request_ = request;  // the quick move's report reads it
      if (d.try_book_move(request.start) || d.try_recapture(request.start)) return;
    }
  }
  // The search's clock starts after the tables are paid for, and the clock loses what they took.
  if (d.prepare_tables()) {
    const timestamp prepared = timestamp::now();
    const duration spent = prepared - request.start;
    d.clock_.spend(spent);
    request.start = prepared;
    set_budget(spent);
  }
  scoped_lock lock(d.mutex_);
  d.calc_.clear_abort();
  d.pondering_ = request.ponder;
  d.request_ = std::move(request);
  d.start_search();
}

void engine::ponder_hit() {
  impl& d = *impl_;
  // Only a ponder search can be hit; otherwise there is nothing to turn into a timed search.
  if (!d.pondering_) return;
  d.end_search();
  scoped_lock lock(d.mutex_);
  d.calc_.clear_abort();
  // The depth, the time budget and the search moves of the ponder search stay in force.
  d.request_.ponder = false;
  d.request_.start = timestamp::now();
  d.start_search();
}

void engine::end_search() { impl_->end_search(); }

// Every search gets one answer; an infinite or ponder search gives it here.
void engine::stop() {
  impl& d = *impl_;
  d.end_search();
  scoped_lock lock(d.mutex_);
  if (d.holding_) d.report_held();
}

void engine::cancel() {
  impl& d = *impl_;
  {
    scoped_lock lock(d.mutex_);
    d.discarding_ = true;
  }
  d.end_search();
  scoped_lock lock(d.mutex_);
  d.discarding_ = false;
  d.holding_ = false;
  d.for_move_ = false;
}

// Waits for the answer, so that the next command finds the move made.
bool engine::move_now() {
  impl& d = *impl_;
  scoped_lock lock(d.mutex_);
  if (!d.searching_ || !d.for_move_) return false;
  d.calc_.abort();
  while (d.searching_ && d.for_move_) d.answered_.wait(lock);
  return true;
}

void engine::clear_tables() { impl_->clear_tables(); }

void engine::get_ready() {
  impl& d = *impl_;
  {
    scoped_lock lock(d.mutex_);
    if (d.searching_) return;  // the tables are in use; a new size waits for the next search
  }
  // No search runs, and none can start before this returns: only the caller's thread starts them.
  d.prepare_tables();
}

const setting_values& engine::settings() const { return impl_->values_; }

setting_outcome engine::set_option(std::string_view name, std::string_view value) {
  impl& d = *impl_;
  const setting_row* row = find_setting(name);
  if (row == nullptr) return setting_outcome::unknown;
  setting_values changed = d.values_;
  const setting_outcome outcome = read_setting(*row, value, changed);
  if (outcome != setting_outcome::set) return outcome;
  if (row->on_change != nullptr) row->on_change(changed, d.values_, d);
  scoped_lock lock(d.mutex_);
  d.values_ = changed;
  return outcome;
}

void engine::restore_option(std::string_view name) {
  if (const setting_row* row = find_setting(name)) set_option(name, setting_text(*row, impl_->start_values_));
}

const tb::tablebases& engine::tablebases() const { return impl_->tablebases_; }

// "--nobook" switches the book off even when the file is there, and the setting can switch it on again.
bool engine::impl::open_book(bool open) {
  if (!open)
    game_.book().close();
  else if (!game_.book().is_open())
    game_.book().open(program_dir_);
  return game_.book().is_open();
}

void engine::impl::clear_tables() {
  end_search();
  prepare_tables();
  calc_.clear_tables();
}

void engine::impl::set_move_overhead(duration overhead) {
  scoped_lock lock(mutex_);
  clock_.set_move_overhead(overhead);
}

// Ended first: the search threads probe the tables without a lock, and a search's request points
// at them.
tablebase_report engine::impl::load_tablebases(const std::string& folders) {
  end_search();
  tablebase_report report;
  const tb::load_summary summary =
      tablebases_.load(folders, [&](const std::string& line) { report.problems.push_back(line); });
  report.tables = summary.wdl_tables;
  report.dtz_tables = summary.dtz_tables;
  report.max_pieces = summary.max_pieces;
  report.summary = tb::describe(summary);
  return report;
}

// Between the search's events, as every event is.
void engine::impl::tell(const std::string& line) {
  scoped_lock lock(mutex_);
  listener_.on_message(line);
}

void engine::impl::refuse(const std::string& why) {
  scoped_lock lock(mutex_);
  listener_.on_setting_refused(why);
}

// A running search keeps the network its request holds.
void engine::impl::set_network(std::shared_ptr<const nnue_network> network) {
  scoped_lock lock(mutex_);
  network_ = std::move(network);
}

std::shared_ptr<const nnue_network> engine::network() const {
  scoped_lock lock(impl_->mutex_);
  return impl_->network_;
}

clock_keeper& engine::clock() { return impl_->clock_; }

void engine::report_clock(duration own, duration tolerance) {
  std::ostringstream log;
  impl_->clock_.report_clock(own, tolerance, log);
  impl_->diagnose_lines(log);
}

const clock_keeper& engine::clock() const { return impl_->clock_; }

engine::root_move_searched engine::searched_root_move() const {
  const std::uint32_t packed = impl_->root_move_searched_.load(std::memory_order_relaxed);
  return {static_cast<move>(packed & 0xffff), packed >> 16};
}

std::string engine::evaluation_report() {
  impl& d = *impl_;
  scoped_lock lock(d.mutex_);
  pawn_structure_hash_table_stats counts;
  const position& now = d.game_.current();
  return varnik::evaluation_report({&d.calc_.pawn_table(), counts}, now) + network_report_line(d.network_.get(), now);
}

move engine::hint() {
  impl& d = *impl_;
  scoped_lock lock(d.mutex_);
  std::int16_t score = 0;
  std::int16_t eval = 0;
  move m = no_move;
  d.calc_.table().lookup(d.game_.current().hash, 0, 0, -score_infinite, score_infinite, score, m, eval);
  // A table move may belong to another position with the same key bits.
  return m != no_move && is_legal_by_generation(d.game_.current(), m) ? m : no_move;
}

const transposition_table& engine::table() const { return impl_->calc_.table(); }

void engine::report_statistics_totals() { impl_->calc_.stats().report_totals(); }

}  // namespace varnik
