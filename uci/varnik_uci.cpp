#include "uci/varnik_uci.h"

#include <cctype>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/random_generator.h"
#include "chess/score_bounds.h"
#include "movegen/move_parser.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "search/simple_book.h"
#include "search/time_management.h"
#include "search/transposition_table.h"
#include "shell/config.h"
#include "shell/version.h"
#include "uci/info_line.h"
#include "uci/minimalistic_uci_protocol.h"

namespace varnik::uci {

namespace {

constexpr int last_book_ply = 29;

// One whole line on standard error, so that lines of two threads never mix.
void complain(const std::string& line) {
  const std::string whole = line + '\n';
  std::cerr.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  std::cerr.flush();
}

std::vector<std::string> split_tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  return tokens;
}

}  // namespace

// The expected exchange after our planned move: when the opponent captures as expected, our
// recapture on the same square is played without a new search.
struct recapture_memo {
  std::uint64_t hash = 0;  // the position after our move and the expected reply
  position after_first;    // after our planned move
  move reply = no_move;    // the opponent's expected reply
  position after_reply;
  move answer = no_move;  // our planned recapture; none when null
  move answer_ponder = no_move;
};

class varnik_uci::impl : public new_best_move_callback_base, public thread {
 public:
  impl(config& conf, std::shared_ptr<gui_interface> gui)
      : conf_(&conf), gui_(std::move(gui)), calc_(conf), book_(conf.program_dir) {
    seen_.reset(0);
  }

  ~impl() override {
    calc_.abort();
    join();
  }

  void run() override;
  void on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                        std::uint64_t nodes, duration elapsed, const move* pv) override;

  // Ends a running search and applies the settings that had to wait for it.
  void abort_and_join();
  // The game state of "ucinewgame".
  void reset_game();
  // The pawn table to its configured size, once.
  void size_pawn_table();
  // Pawn table as above, transposition table to the Hash size.
  void size_tables();
  void apply_deferred_settings();
  void play_move(move m);
  bool try_book_move();
  bool try_recapture();
  std::string coordinates(const position& p, move m) const { return move_to_coordinates(conf_->chess960, p, m); }

  config* conf_;
  std::shared_ptr<gui_interface> gui_;
  position pos_;
  seen_positions seen_;
  calc_manager calc_;
  uci_time_keeper times_;
  int plies_played_ = 0;
  bool from_start_ = false;
  mutex mutex_;
  simple_book book_;
  recapture_memo recapture_;
  std::vector<move> history_;
  int depth_ = -1;
  bool infinite_ = false;
  bool pondering_ = false;
  allowed_move_set searchmoves_;
  calc_result pending_;
  timestamp start_ = timestamp::now();
  random_generator rng_;

  // "go nodes" and "go mate": 0 = no such limit.
  std::uint64_t node_limit_ = 0;
  std::uint64_t mate_limit_ = 0;
  // The search reads the thread count, the Chess960 flag and the number of lines without a lock,
  // so changes wait until it has ended.
  bool search_active_ = false;
  std::optional<unsigned> deferred_threads_;
  std::optional<bool> deferred_chess960_;
  std::optional<unsigned> deferred_multipv_;
  bool pawn_table_sized_ = false;
};

void varnik_uci::impl::abort_and_join() {
  calc_.abort();
  join();
  search_active_ = false;
  pondering_ = false;  // a ponder search that was ended can no longer be hit
  apply_deferred_settings();
}

void varnik_uci::impl::size_pawn_table() {
  if (pawn_table_sized_) return;
  conf_->pawn_tt.set_size(static_cast<std::uint64_t>(conf_->effective_pawn_hash_size()), false);
  pawn_table_sized_ = true;
}

void varnik_uci::impl::size_tables() {
  size_pawn_table();
  conf_->tt.init(static_cast<std::uint32_t>(conf_->memory));
}

void varnik_uci::impl::apply_deferred_settings() {
  if (search_active_) return;
  if (deferred_threads_) conf_->thread_count = *deferred_threads_;
  if (deferred_chess960_) conf_->chess960 = *deferred_chess960_;
  if (deferred_multipv_) calc_.set_multipv(*deferred_multipv_);
  deferred_threads_.reset();
  deferred_chess960_.reset();
  deferred_multipv_.reset();
}

void varnik_uci::impl::play_move(move m) {
  const bool irreversible = is_irreversible(pos_, m);
  apply_move(pos_, m);
  ++plies_played_;
  if (irreversible)
    seen_.restart(pos_.hash);
  else
    seen_.push(pos_.hash);
  history_.push_back(m);
}

bool varnik_uci::impl::try_book_move() {
  if (!conf_->use_book || !book_.is_open() || plies_played_ > last_book_ply || !from_start_) return false;
  const std::vector<book_entry> entries = book_.get_entries(pos_);
  if (entries.empty()) return false;
  const move chosen = choose_book_move(entries, rng_.next());
  if (chosen == no_move) return false;
  gui_->tell_best_move(coordinates(pos_, chosen), "");
  return true;
}

bool varnik_uci::impl::try_recapture() {
  const recapture_memo& memo = recapture_;
  if (memo.answer == no_move || memo.hash != pos_.hash) return false;
  if (!is_capture(memo.after_first, memo.reply) || !is_capture(memo.after_reply, memo.answer)) return false;
  if (move_target(memo.reply) != move_target(memo.answer)) return false;
  const std::string ponder =
      memo.answer_ponder == no_move ? std::string() : [&] {
        position after_answer = pos_;
        apply_move(after_answer, memo.answer);
        return coordinates(after_answer, memo.answer_ponder);
      }();
  gui_->tell_best_move(coordinates(pos_, memo.answer), ponder);
  return true;
}

void varnik_uci::impl::run() {
  if (pondering_) {
    complain("Pondering...");
    const calc_result result = calc_.calc(pos_, -1, start_, duration::infinity(), duration::infinity(), plies_played_,
                                          seen_, *this, searchmoves_);
    scoped_lock lock(mutex_);
    if (result.best_move != no_move) pending_ = result;
    return;
  }

  const calc_result result =
      calc_.calc(pos_, depth_, start_, times_.time_limit, times_.deadline(), plies_played_, seen_, *this, searchmoves_);
  scoped_lock lock(mutex_);
  if (result.best_move == no_move) return;
  if (infinite_) {
    pending_ = result;
  } else {
    position after_best = pos_;
    apply_move(after_best, result.best_move);
    gui_->tell_best_move(coordinates(pos_, result.best_move),
                         result.ponder_move == no_move ? std::string() : coordinates(after_best, result.ponder_move));
    pending_ = calc_result{};
  }
  const duration elapsed = timestamp::now() - start_;
  complain("Elapsed: " + std::to_string(elapsed.milliseconds()) + " ms");
  std::ostringstream overhead_line;
  times_.after_move(elapsed, result.extra_time, overhead_line);
  if (!overhead_line.str().empty()) {
    std::string text = overhead_line.str();
    if (text.back() == '\n') text.pop_back();
    complain(text);
  }
}

void varnik_uci::impl::on_new_best_move(unsigned multipv, const position& root, int depth, int seldepth,
                                        std::int16_t score, std::uint64_t nodes, duration elapsed, const move* pv) {
  gui_->tell_info(build_info(*conf_, multipv, root, depth, seldepth, score, nodes, elapsed, pv));

  const int mate = mate_distance(score);
  if (multipv != 1) return;  // the memo and the limits follow the best line only

  recapture_.answer = no_move;
  if (pv[0] != no_move && pv[1] != no_move && pv[2] != no_move) {
    recapture_.after_first = root;
    apply_move(recapture_.after_first, pv[0]);
    recapture_.reply = pv[1];
    recapture_.after_reply = recapture_.after_first;
    apply_move(recapture_.after_reply, pv[1]);
    recapture_.hash = recapture_.after_reply.hash;
    recapture_.answer = pv[2];
    recapture_.answer_ponder = pv[3];
  }

  const bool nodes_reached = node_limit_ != 0 && nodes >= node_limit_;
  const bool mate_found = mate_limit_ != 0 && mate > 0 && static_cast<std::uint64_t>(mate) <= mate_limit_;
  if (nodes_reached || mate_found) calc_.abort();
}

varnik_uci::varnik_uci(config& conf, std::shared_ptr<gui_interface> gui)
    : impl_(std::make_shared<impl>(conf, std::move(gui))) {
  impl_->gui_->set_engine_interface(this);
  // Clearing the pawn table takes a while, so it waits for "ucinewgame", "position" or "go"
  // (GUIs follow "ucinewgame" with "isready") instead of delaying the answer to "uci".
  impl_->abort_and_join();
  impl_->reset_game();
}

varnik_uci::~varnik_uci() = default;

void varnik_uci::impl::reset_game() {
  pos_ = position();
  seen_.reset(pos_.hash);
  times_ = uci_time_keeper{};
  plies_played_ = 0;
  from_start_ = true;
  history_.clear();
}

void varnik_uci::new_game() {
  impl_->abort_and_join();
  impl_->reset_game();
  impl_->size_pawn_table();
}

void varnik_uci::set_position(const std::string& fen) {
  impl& d = *impl_;
  d.abort_and_join();
  if (fen.empty()) {
    d.pos_ = position();
    d.from_start_ = true;
  } else {
    // A rejected FEN leaves the game as it was, so no half-read position is ever kept.
    position parsed;
    if (!parse_fen(d.conf_->chess960, fen, parsed)) {
      complain("failed to set position");
      return;
    }
    d.pos_ = parsed;
    d.from_start_ = false;
  }
  d.history_.clear();
  d.seen_.reset(d.pos_.hash);
  d.plies_played_ = 0;
  d.size_tables();
}

void varnik_uci::make_moves(const std::string& moves) { make_moves(split_tokens(moves)); }

void varnik_uci::make_moves(const std::vector<std::string>& moves) {
  impl& d = *impl_;
  d.abort_and_join();
  for (const std::string& token : moves) {
    move m = no_move;
    std::string error;
    if (!parse_move(d.pos_, token, m, error)) {
      complain(error + ": " + token);
      return;
    }
    d.play_move(m);
  }
}

void varnik_uci::calculate(timestamp start, calculate_mode mode, const go_times& times, int depth, bool ponder,
                           const std::string& searchmoves) {
  impl& d = *impl_;
  // Only a ponder search can be hit; otherwise there is nothing to turn into a timed search.
  if (mode == mode_ponderhit && !d.pondering_) return;
  d.abort_and_join();
  d.size_tables();
  scoped_lock lock(d.mutex_);
  d.pending_ = calc_result{};
  d.calc_.clear_abort();
  d.start_ = start;

  auto start_search = [&] {
    d.search_active_ = true;
    d.spawn();
  };

  if (mode == mode_ponderhit) {
    d.pondering_ = false;
    start_search();
    return;
  }

  d.depth_ = depth;
  d.infinite_ = mode == mode_infinite;
  d.pondering_ = ponder;
  d.node_limit_ = times.nodes;
  d.mate_limit_ = times.mate;
  d.searchmoves_.clear();
  for (const std::string& token : split_tokens(searchmoves)) {
    move m = no_move;
    std::string error;
    if (parse_move(d.pos_, token, m, error)) d.searchmoves_.insert(m);
  }

  uci_go_times clock;
  clock.wtime = times.wtime;
  clock.btime = times.btime;
  clock.winc = times.winc;
  clock.binc = times.binc;
  clock.movetime = times.movetime;
  clock.movestogo = static_cast<int>(std::min<std::uint64_t>(times.movestogo, std::numeric_limits<int>::max()));
  d.times_.compute_limit(clock, d.pos_.side_to_move == white, d.plies_played_);

  if (d.pondering_ || d.times_.time_limit.is_infinity() || d.infinite_ || !d.searchmoves_.empty()) {
    start_search();
    return;
  }
  if (d.try_book_move() || d.try_recapture()) return;
  start_search();
}

void varnik_uci::stop() {
  impl& d = *impl_;
  const bool ended_ponder_search = d.pondering_ && d.search_active_;
  d.abort_and_join();
  scoped_lock lock(d.mutex_);
  if (d.pending_.best_move == no_move) {
    // Pondering on a reply that mates us leaves no move, yet the GUI waits for the answer to its
    // "go ponder" after a miss: the null move is that answer.
    if (ended_ponder_search) d.gui_->tell_best_move("0000", "");
    return;
  }
  position after_best = d.pos_;
  apply_move(after_best, d.pending_.best_move);
  d.gui_->tell_best_move(d.coordinates(d.pos_, d.pending_.best_move),
                         d.pending_.ponder_move == no_move ? std::string()
                                                           : d.coordinates(after_best, d.pending_.ponder_move));
  d.pending_ = calc_result{};
}

void varnik_uci::quit() { impl_->calc_.abort(); }

bool varnik_uci::is_move(const std::string& token) {
  move m = no_move;
  std::string error;
  return parse_move(impl_->pos_, token, m, error);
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

unsigned varnik_uci::get_threads() {
  return impl_->deferred_threads_ ? *impl_->deferred_threads_ : impl_->conf_->thread_count;
}

unsigned varnik_uci::get_max_threads() { return max_thread_count(); }

void varnik_uci::set_threads(unsigned count) {
  if (count == 0) count = 1;
  if (count > max_thread_count()) count = max_thread_count();
  impl_->deferred_threads_ = count;
  impl_->apply_deferred_settings();
}

// "--nobook" switches the book off even when the file is there, and OwnBook can switch it on again.
bool varnik_uci::use_book() { return impl_->conf_->use_book && impl_->book_.is_open(); }

void varnik_uci::set_use_book(bool use) {
  impl_->conf_->use_book = use;
  if (use)
    impl_->book_.open(impl_->conf_->program_dir);
  else
    impl_->book_.close();
}

void varnik_uci::set_multipv(unsigned count) {
  impl_->deferred_multipv_ = count;
  impl_->apply_deferred_settings();
}

void varnik_uci::set_chess960(bool enabled) {
  impl_->deferred_chess960_ = enabled;
  impl_->apply_deferred_settings();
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
