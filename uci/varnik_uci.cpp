/*
 * Joins the protocol layer to the engine in both directions. Commands arrive through the public
 * methods and are passed to the engine, with FEN and move texts parsed here first; the engine
 * answers through the listener methods of impl, which turn its events into info lines and the
 * final bestmove. Both directions share the one impl, which holds the GUI, the debug flag and the
 * engine.
 */
#include "uci/varnik_uci.h"

#include <algorithm>
#include <atomic>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "engine/engine.h"
#include "movegen/move_parser.h"
#include "shell/config.h"
#include "shell/logger.h"
#include "shell/version.h"
#include "uci/info_line.h"
#include "uci/minimalistic_uci_protocol.h"

namespace varnik::uci {

namespace {

constexpr const char* null_move_text = "0000";  // the answer when there is no move to play

}  // namespace

class varnik_uci::impl : public engine_listener {
 public:
  // The engine is handed *this while impl is still being built; gui_ and debug_ are declared
  // before it, so they are ready for any callback.
  impl(const config& conf, std::shared_ptr<gui_interface> gui)
      : gui_(std::move(gui)), engine_(conf, *this, engine_options{}) {}

  // The pairs are plain strings, so what t points to need only last for this call.
  void on_thought(const thought& t) override {
    gui_->tell_info(build_info(t.chess960, t.multipv, *t.root, t.depth, t.seldepth, t.score, t.nodes, t.elapsed,
                               t.hashfull, t.pv, t.wdl, t.tbhits));
  }

  void on_move(const chosen_move& chosen) override {
    if (chosen.source == found_by::book)
      gui_->tell_info(info_text("book move " + move_to_coordinates(chosen.chess960, *chosen.root, chosen.best) +
                                " from " + chosen.book_path));
    // A move that no search found gets its one info line here, with 0 nodes and no hashfull, ahead
    // of its bestmove.
    if (chosen.source != found_by::search) {
      const thought& t = chosen.line;
      gui_->tell_info(build_info(chosen.chess960, 1, *t.root, t.depth, t.seldepth, t.score, 0, duration(), std::nullopt,
                                 t.pv, t.wdl));
    }
    if (chosen.best == no_move) {
      gui_->tell_best_move(null_move_text, "");
      return;
    }
    // The ponder move is the reply to the best move, so it is written from the position after it.
    // The return above keeps no_move out of apply_move.
    position after_best = *chosen.root;
    apply_move(after_best, chosen.best);
    gui_->tell_best_move(
        move_to_coordinates(chosen.chess960, *chosen.root, chosen.best),
        chosen.ponder == no_move ? std::string() : move_to_coordinates(chosen.chess960, after_best, chosen.ponder));
  }

  void on_current_move(const position& root, move m, unsigned number, bool chess960) override {
    gui_->tell_info({{"currmove", move_to_coordinates(chess960, root, m)}, {"currmovenumber", std::to_string(number)}});
  }

  void on_game_over(bool mated) override { gui_->tell_info(game_over_info(mated, engine_.settings().show_wdl)); }

  void on_diagnostic(const std::string& line) override {
    // Relaxed order is enough, as the flag guards no other data.
    if (debug_.load(std::memory_order_relaxed)) gui_->complain(line);
    else logger::log_only(line);
  }
  void on_error(const std::string& line) override { gui_->complain(line); }

  void on_message(const std::string& line) override { gui_->tell_info(info_text(line)); }

  std::shared_ptr<gui_interface> gui_;
  std::atomic<bool> debug_{false};  // diagnostics to standard error ("debug on")
  engine engine_;  // declared last: its search thread ends before the rest goes
};

varnik_uci::varnik_uci(const config& conf, std::shared_ptr<gui_interface> gui)
    : impl_(std::make_unique<impl>(conf, std::move(gui))) {
  // The protocol keeps this bare pointer, so its run() may start only after this call and must end
  // before this object goes.
  impl_->gui_->set_engine_interface(this);
  // Preparing the tables takes a while, so it waits for "ucinewgame", "isready" or "go" instead
  // of delaying the answer to "uci"; a run that never searches never pays for them.
  impl_->engine_.new_game();
}

varnik_uci::~varnik_uci() = default;

// Every game starts as in a fresh process: node counts and moves never depend on the games before.
void varnik_uci::new_game() {
  impl_->engine_.new_game();
  impl_->engine_.clear_tables();
}

void varnik_uci::set_debug(bool on) { impl_->debug_.store(on, std::memory_order_relaxed); }

bool varnik_uci::set_position(const std::string& fen) {
  impl& d = *impl_;
  if (fen.empty()) {
    d.engine_.set_position(position(), true);
    return true;
  }
  // A rejected FEN leaves the game as it was, so no half-read position is ever kept.
  position parsed;
  // The FEN is read under the chess960 setting of this moment, so a change of that option counts
  // only for positions sent after it.
  if (!parse_fen(d.engine_.settings().chess960, fen, parsed)) {
    d.engine_.finish_search_now();
    return false;
  }
  d.engine_.set_position(parsed, false);
  return true;
}

void varnik_uci::make_moves(const std::string& moves) { make_moves(split_uci_tokens(moves)); }

void varnik_uci::make_moves(const std::vector<std::string>& moves) {
  impl& d = *impl_;
  d.engine_.finish_search_now();
  // Each token is read in the position its predecessors left, and the first bad one ends the list
  // with the earlier moves kept. From the start, "e2e4 e7e5 e2e4" plays two moves and complains
  // about the third, since e2 is then empty.
  for (const std::string& token : moves) {
    move m = no_move;
    std::string error;
    if (!parse_move(d.engine_.game().current(), token, m, error)) {
      d.gui_->complain(error + ": " + token);
      return;
    }
    d.engine_.play(m);
  }
}

void varnik_uci::go(const search_limits& limits, const reported_clock& clock) { impl_->engine_.think(limits, clock); }

void varnik_uci::ponder_hit() { impl_->engine_.ponder_hit(); }

// UCI expects a bestmove after "stop", hence the reporting call here and not the one "quit" uses.
void varnik_uci::stop() { impl_->engine_.stop_and_report(); }

void varnik_uci::quit() { impl_->engine_.finish_search_now(); }

void varnik_uci::get_ready() { impl_->engine_.get_ready(); }

// The error text is dropped because a failure is an ordinary answer: in "go searchmoves e2e4 depth
// 8" the token "depth" gives no_move, which ends the list and makes it the next keyword.
move varnik_uci::to_move(const std::string& token) {
  move m = no_move;
  std::string error;
  return parse_move(impl_->engine_.game().current(), token, m, error) ? m : no_move;
}

std::string varnik_uci::name() { return name_and_version(); }

std::string varnik_uci::author() { return "Quelmor"; }

setting_values varnik_uci::settings() { return impl_->engine_.settings(); }

setting_outcome varnik_uci::set_option(const std::string& name, const std::string& value) {
  return impl_->engine_.set_option(name, value);
}

void run_uci_mode(const config& conf, bool from_stdin) {
  auto protocol = std::make_shared<minimalistic_uci_protocol>();
  {
    // The inner block destroys the engine, and with it the search thread, while the protocol it
    // reports to still exists. When from_stdin is true, run() answers "uci" before it reads any
    // line.
    varnik_uci engine(conf, protocol);
    protocol->run(from_stdin);
  }
  protocol.reset();
}

}  // namespace varnik::uci
