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
#include "eval/pawn_structure_hash_table.h"
#include "eval/win_draw_loss.h"
#include "movegen/movegen.h"
#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/mate_line.h"
#include "search/statistics.h"
#include "search/strength.h"
#include "search/strength_search.h"
#include "search/thread_pool.h"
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

// A ponder search thinks until a hit or a stop: no depth either but the engine's own.
search_request ponder_search(search_request request, int own_depth_limit) {
  request = without_clock(request);
  request.depth_limit = own_depth_limit;
  return request;
}

// A book move or a prepared recapture may answer a search for a move over every root move; a
// search asked for more (analysis, pondering, chosen root moves) gets one.
bool allows_quick_answer(const search_limits& limits, const search_request& request, engine_options::quick rule) {
  if (rule == engine_options::quick::never || (rule == engine_options::quick::when_timed && !request.timed()))
    return false;
  return limits.for_move() && limits.every_root_move();
}

std::string elapsed_line(duration elapsed) { return "Elapsed: " + std::to_string(elapsed.milliseconds()) + " ms"; }

// What the engine's search is doing.
enum class search_state {
  idle,  // no search runs and no move is held
  for_move,  // a search for a move runs: it reports its move at its end (move_now ends it now)
  pondering,  // a ponder search runs: ponder_hit makes it the search for the move
  analysing,  // a search runs until stopped (infinite, or pondering after the engine's own move)
  pondered,  // a ponder search is over by itself; its move waits for ponder_hit or stop_and_report
  holding,  // no search runs; the last one's move waits for stop_and_report
  abandoning,  // the running search ends and reports nothing (abandon_search)
};

// A state in which the pool's thread 0 runs the engine's search.
bool searching(search_state state) {
  return state == search_state::for_move || state == search_state::pondering || state == search_state::analysing ||
         state == search_state::abandoning;
}

}  // namespace

class engine::impl : public main_task, public new_best_move_callback_base, public setting_effects {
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

  ~impl() { finish_search_now(); }

  // The engine's searches, on the pool's thread 0: the one asked for, then, when the engine
  // plays its own moves and ponders, a search without end of the position after its move.
  void run() override;
  void on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;
  bool print_only_updates() override { return options_.reports_changed_lines_only; }
  void on_current_move(move m, unsigned number, duration elapsed) override;
  void on_diagnostics(const std::string& lines) override;

  // Ends the running search, which answers as at its own end.
  void finish_search_now();
  // The search the limits ask for, with the run's settings; no time budget yet.
  search_request request_for(const search_limits& limits) const;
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
  // The search of request_ from root_, in state_, starts on the pool's thread 0 (not under
  // mutex_). Without that thread it answers from one iteration on the calling thread instead.
  void start_search();
  // Under mutex_, on the calling thread: a book move or the prepared recapture; false if neither.
  bool try_book_move(timestamp start);
  bool try_recapture(timestamp start);
  void play_quick_move(chosen_move& chosen, timestamp start);
  // Under mutex_, after the search for a move: report its move and keep the clock. True when
  // the engine thinks on, pondering after its own move.
  bool report_search_for_move(const calc_result& result);
  void report_move(const calc_result& result);
  void report_totals(const calc_result& result);
  // Under mutex_: the whole held result of an infinite or ponder search.
  void report_held();
  void diagnose(const std::string& line) { listener_.on_diagnostic(line); }
  void diagnose_lines(const std::ostringstream& text);
  // The table's fill, sampled once per iteration.
  unsigned hashfull(int depth);
  // Under mutex_: the search is over, and the engine in this state.
  void settle(search_state state);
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
    if (values_.show_wdl) line.wdl = expected_win_draw_loss(line.score, *line.root, *line_chances_);
  }
  // What the scores of this evaluation (none: the classical one) mean as results: each was
  // measured in its own games.
  static const win_draw_loss_model& chances_of(const nnue_network* evaluation) {
    return evaluation != nullptr ? network_wdl_model : classical_wdl_model;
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
  // Written on the front-end's thread under mutex_, so that the search's thread reads them under
  // mutex_ and the front-end's thread without it.
  setting_values values_;
  game_session game_;
  calc_manager calc_;
  clock_keeper clock_;
  // Replaced only while no search runs: every search thread probes it without a lock.
  tb::tablebases tablebases_;

  mutex mutex_;  // the state below, shared with the search's thread
  search_state state_ = search_state::idle;
  condition state_changed_;  // the search for a move has answered, or the search is over
  search_request request_;  // of the running search, or the last one
  int own_depth_limit_ = max_search_ply;  // the engine's own, which bounds a ponder search
  position root_;  // its root
  calc_result held_;  // the move of a search that waits for stop_and_report (holding)
  std::shared_ptr<const nnue_network> network_;  // of the next search; none: the classical evaluation
  // The search runs on the calling thread, the pool's thread 0 being refused: one iteration, no
  // thinking on after it.
  bool on_calling_thread_ = false;
  // Of the evaluation that scored the lines told now: the last search's, or the book move's.
  const win_draw_loss_model* line_chances_ = &classical_wdl_model;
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

void engine::impl::finish_search_now() {
  calc_.abort();
  calc_.wait_for_main_thread();
  // A ponder search that was ended, or is over and was not hit before this, can no longer be hit.
  scoped_lock lock(mutex_);
  if (state_ == search_state::pondered) state_ = search_state::holding;
}

void engine::impl::start_search() {
  if (calc_.run_on_main_thread(*this)) return;
  // A GUI waits for the move of every search: it comes at once, and the error says why.
  listener_.on_error("Error: the system refused a thread for the search; answering from one iteration");
  {
    scoped_lock lock(mutex_);
    on_calling_thread_ = true;
  }
  run();
  scoped_lock lock(mutex_);
  on_calling_thread_ = false;
}

void engine::impl::settle(search_state state) {
  state_ = state;
  state_changed_.signal();
}

// The search's lines as it wrote them, blank ones too (they set its statistics apart).
void engine::impl::on_diagnostics(const std::string& lines) {
  std::istringstream text(lines);
  std::string line;
  while (std::getline(text, line)) diagnose(line);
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
  line_chances_ = &chances_of(network_.get());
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
      listener_.on_error("Search returned a move that is not legal here; it is not played");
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
  state_ = search_state::idle;
  report_totals(held_);
  report_move(held_);
}

bool engine::impl::report_search_for_move(const calc_result& result) {
  report_totals(result);
  report_move(result);
  if (result.best_move == no_move) return false;  // nothing was timed
  const duration elapsed = timestamp::now() - request_.start;
  diagnose(elapsed_line(elapsed));
  std::ostringstream log;
  clock_.after_search({request_.time_limit, request_.deadline}, elapsed, result.extra_time, log);
  diagnose_lines(log);
  return options_.plays_own_moves && values_.ponder && !on_calling_thread_;
}

void engine::impl::run() {
  for (;;) {
    search_state kind;
    search_request request;
    {
      scoped_lock lock(mutex_);
      kind = state_;
      if (kind == search_state::abandoning) return settle(search_state::idle);
      request = kind == search_state::pondering ? ponder_search(request_, own_depth_limit_) : request_;
      if (on_calling_thread_) request = ponder_search(request, 1);
      request.network = network_;
      line_chances_ = &chances_of(request.network.get());
      hashfull_depth_ = -1;
      current_move_told_ = duration();
      root_move_searched_.store(0, std::memory_order_relaxed);
    }
    const bool for_move = kind == search_state::for_move;
    if (!for_move) diagnose("Pondering...");
    // A search for a move plays at the request's strength (UCI_LimitStrength, UCI_Elo);
    // pondering and analysis think at full strength.
    const calc_result result = for_move ? calc_at_strength(calc_, request, root_, game_.seen(), *this)
                                        : calc_.calc(request, root_, game_.seen(), *this);
    scoped_lock lock(mutex_);
    if (state_ == search_state::abandoning) return settle(search_state::idle);
    // No root move: the score is white's view, and any score but 0 is a mate.
    if (result.best_move == no_move) listener_.on_game_over(result.score != 0);
    if (!for_move) {
      // "ponderhit" or "stop" decides.
      held_ = result;
      return settle(kind == search_state::pondering ? search_state::pondered : search_state::holding);
    }
    if (!report_search_for_move(result)) return settle(search_state::idle);
    request_ = without_clock(request_with_settings());
    request_.start = timestamp::now();
    root_ = game_.current();
    settle(search_state::analysing);  // the move is made: move_now has nothing more to end
    // An abandon given before this clear has set abandoning, which the next turn of the loop sees.
    lock.unlock();
    calc_.clear_abort();
  }
}

void engine::impl::on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                                    std::uint64_t nodes, duration elapsed, const move* pv) {
  scoped_lock lock(mutex_);
  if (state_ == search_state::abandoning) return;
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
  if (state_ == search_state::abandoning) return;
  current_move_told_ = elapsed;
  listener_.on_current_move(root_, m, number, request_.chess960);
}

engine::engine(const config& start, engine_listener& listener, const engine_options& options)
    : impl_(std::make_unique<impl>(start, listener, options)) {}

engine::~engine() = default;

void engine::new_game() {
  impl& d = *impl_;
  d.finish_search_now();
  d.game_.set_position(position(), true);
  d.clock_.new_game();
}

void engine::set_position(const position& p, bool from_start) {
  impl_->finish_search_now();
  impl_->game_.set_position(p, from_start);
}

void engine::play(move m) {
  impl_->finish_search_now();
  impl_->game_.play(m);
}

bool engine::take_back(unsigned plies) {
  impl& d = *impl_;
  d.finish_search_now();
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
  request.depth_limit = std::clamp(static_cast<int>(values_.depth_limit), 1, max_search_ply);
  request.strength = {values_.limit_strength, static_cast<int>(values_.elo)};
  request.tablebases = {.tables = tablebases_.summary().wdl_tables > 0 ? &tablebases_ : nullptr,
                        .probe_depth = static_cast<int>(values_.syzygy_probe_depth),
                        .probe_limit = static_cast<int>(values_.syzygy_probe_limit),
                        .fifty_move_rule = values_.syzygy_fifty_move_rule};
  return request;
}

search_request engine::impl::request_for(const search_limits& limits) const {
  search_request request = request_with_settings();
  // The engine's depth limit bounds every search; a search may ask for less.
  if (limits.depth > 0) request.depth_limit = std::min(limits.depth, request.depth_limit);
  request.nodes = limits.nodes;
  request.mate = limits.mate;
  request.search_moves = limits.search_moves;
  request.excluded_moves = limits.excluded_moves;
  request.start = limits.start;
  return request;
}

void engine::think(const search_limits& limits, const reported_clock& clock) {
  impl& d = *impl_;
  d.finish_search_now();
  std::ostringstream log;
  d.clock_.take_report(clock, static_cast<color>(d.game_.current().side_to_move), log);
  d.diagnose_lines(log);
  search_request request = d.request_for(limits);
  auto set_budget = [&](duration spent) {
    if (limits.infinite) return;
    const time_budget budget = d.clock_.budget(d.game_.plies_played(), limits.movetime, spent);
    request.time_limit = budget.time_limit;
    request.deadline = budget.deadline;
  };
  set_budget(duration());
  {
    // A move found without a search needs no tables: it is played before they are paid for.
    scoped_lock lock(d.mutex_);
    d.state_ = search_state::idle;  // a move still held is not asked for any more
    if (allows_quick_answer(limits, request, d.options_.quick_answers)) {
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
  {
    scoped_lock lock(d.mutex_);
    d.calc_.clear_abort();
    d.request_ = std::move(request);
    d.own_depth_limit_ = d.request_with_settings().depth_limit;
    d.root_ = d.game_.current();
    d.state_ = limits.ponder     ? search_state::pondering
               : limits.infinite ? search_state::analysing
                                 : search_state::for_move;
  }
  d.start_search();
}

void engine::ponder_hit() {
  impl& d = *impl_;
  {
    // Only a ponder search can be hit; otherwise there is nothing to turn into a timed search.
    scoped_lock lock(d.mutex_);
    if (d.state_ != search_state::pondering && d.state_ != search_state::pondered) return;
  }
  // Not finish_search_now: a ponder search so ended could not be hit.
  d.calc_.abort();
  d.calc_.wait_for_main_thread();
  {
    scoped_lock lock(d.mutex_);
    d.calc_.clear_abort();
    // The depth, the time budget and the search moves of the ponder search stay in force; its
    // held move goes.
    d.request_.start = timestamp::now();
    d.root_ = d.game_.current();
    d.state_ = search_state::for_move;
  }
  d.start_search();
}

void engine::finish_search_now() { impl_->finish_search_now(); }

// Every search gets one answer; an infinite or ponder search gives it here.
void engine::stop_and_report() {
  impl& d = *impl_;
  d.finish_search_now();
  scoped_lock lock(d.mutex_);
  if (d.state_ == search_state::holding) d.report_held();
}

void engine::abandon_search() {
  impl& d = *impl_;
  {
    scoped_lock lock(d.mutex_);
    d.state_ = searching(d.state_) ? search_state::abandoning : search_state::idle;
  }
  d.finish_search_now();
  scoped_lock lock(d.mutex_);
  d.state_ = search_state::idle;
}

// Waits for the answer, so that the next command finds the move made.
bool engine::move_now() {
  impl& d = *impl_;
  scoped_lock lock(d.mutex_);
  if (d.state_ != search_state::for_move) return false;
  d.calc_.abort();
  while (d.state_ == search_state::for_move) d.state_changed_.wait(lock);
  return true;
}

void engine::clear_tables() { impl_->clear_tables(); }

void engine::get_ready() {
  impl& d = *impl_;
  {
    scoped_lock lock(d.mutex_);
    if (searching(d.state_)) return;  // the tables are in use; a new size waits for the next search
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
  if (!open) game_.book().close();
  else if (!game_.book().is_open()) game_.book().open(program_dir_);
  return game_.book().is_open();
}

void engine::impl::clear_tables() {
  finish_search_now();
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
  finish_search_now();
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
  const move m = d.calc_.table().probe(d.game_.current().hash, 0, 0, -score_infinite, score_infinite).best_move;
  // A table move may belong to another position with the same key bits.
  return m != no_move && is_legal_by_generation(d.game_.current(), m) ? m : no_move;
}

const transposition_table& engine::table() const { return impl_->calc_.table(); }

void engine::report_statistics_totals() { impl_->on_diagnostics(impl_->calc_.stats().totals_text()); }

}  // namespace varnik
