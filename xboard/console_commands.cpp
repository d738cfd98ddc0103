/*
 * Builds the console's replies from the current position and runs its move counter. The print
 * functions compose a reply in full and pass it to say() in one call. console_perft counts on a
 * thread of its own: start() sets the root, the depth and the stop flag before spawning, run()
 * reads them, and stop() or finish() joins the thread.
 */
#include "xboard/console_commands.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/board_display.h"
#include "chess/notation.h"
#include "engine/bench.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "movegen/san.h"
#include "movegen/see.h"
#include "tablebase/probe.h"
#include "tablebase/root_ranking.h"
#include "xboard/game_state.h"
#include "xboard/output_notation.h"
#include "xboard/thinking_line.h"

namespace varnik {

// A form other than "full" or "long", a misspelt one included, gives SAN.
void print_moves(game_state& game, std::string_view form) {
  std::string text = "Possible moves:\n";
  for (const move m : calculate_moves(game.pos())) {
    text += ' ';
    if (form == "full") text += move_to_long(game.pos(), m, true);
    else if (form == "long") text += move_to_output(game.chess960(), game.pos(), m);
    else text += move_to_san(game.pos(), m);
    text += '\n';
  }
  game.say(text);
}

void print_see(game_state& game, std::string_view move_text, std::string_view line) {
  move m = no_move;
  std::string error;
  if (!parse_move(game.pos(), move_text, m, error)) {
    game.say(error + ": " + std::string(line) + "\n");
    return;
  }
  game.say("See score: " + std::to_string(see(game.pos(), m)) + "\n");
}

void print_board(game_state& game) {
  game.say(board_to_string(game.pos()) + (game.pos().side_to_move == white ? "White" : "Black") + " to move\n");
}

void print_tablebase_probe(game_state& game, const tb::tablebases& tables) {
  if (tables.max_pieces() == 0) {
    game.say("Tablebases: none loaded\n");
    return;
  }
  const position& p = game.pos();
  const auto wdl = tb::probe_wdl(tables, p);
  const auto dtz = tb::probe_dtz(tables, p);
  // Both values are needed for the reply, so one failed probe is enough to report the position as
  // missing.
  if (!wdl || !dtz) {
    game.say("Tablebases: the position is not in the tables\n");
    return;
  }
  // Indexed by the value plus 2, since it runs from -2 to 2: a value of 1 picks names[3], the win
  // spoilt by the 50-move rule.
  static const char* const names[] = {"loss", "loss saved by the 50-move rule", "draw",
                                      "win spoilt by the 50-move rule", "win"};
  std::string text =
      "Tablebases: WDL " + std::to_string(*wdl) + " (" + names[*wdl + 2] + "), DTZ " + std::to_string(*dtz) + " plies";
  std::vector<move> moves = calculate_moves(p);
  tb::root_ranking ranking;
  // Mate and stalemate leave no moves to rank. The best move is read from the front of the list,
  // so it depends on the ranking having ordered `moves` in place.
  if (!moves.empty() &&
      tb::rank_root_moves(tables, p, true, moves.data(), static_cast<unsigned>(moves.size()), ranking))
    text += ", best move " + move_to_output(game.chess960(), p, moves.front());
  game.say(text + "\n");
}

void print_hint(game_state& game, move hint) {
  if (hint != no_move) game.say("Hint: " + move_to_output(game.chess960(), game.pos(), hint) + "\n");
}

void console_perft::start(const position& root, unsigned last_depth) {
  // Joins the former thread before root_ and last_depth_ change, as run() reads both without a
  // lock.
  stop();
  root_ = root;
  last_depth_ = last_depth;
  stop_.store(false, std::memory_order_relaxed);
  spawn();
}

void console_perft::stop() {
  // Relaxed order is enough: the flag carries no other data, and the join does the synchronising.
  stop_.store(true, std::memory_order_relaxed);
  join();
}

// With last_depth_ 3 the join waits until depth 3 is counted. With 0 a bare join would wait for a
// count without end, so only stop(), which sets the flag first, may join it.
void console_perft::finish() {
  if (last_depth_ != 0) join();
  stop();
}

void console_perft::run() { perft_console(root_, stop_, last_depth_); }

// Outer blanks do not make a field: " 8/8 " has a slash but only one field, so it is no FEN.
bool looks_like_fen(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t blank = line.find(' ', first);
  const bool more_fields =
      blank != std::string_view::npos && line.find_first_not_of(' ', blank) != std::string_view::npos;
  return more_fields && line.find('/') != std::string_view::npos;
}

std::string analysis_status(const game_state& game, const thinking_report& last) {
  int root_moves = 0;
  const auto legal = calculate_moves(game.pos());
  {
    scoped_lock hold(game.output.lock);
    // Counting over the legal moves ignores exclusions that do not apply here: 20 legal moves, 2
    // of them excluded, give 18.
    for (const move m : legal) root_moves += game.output.excluded_moves.contains(m) ? 0 : 1;
  }
  thinking_report named = last;
  // Only a move of this position is named: the line or the move searched may still be those of
  // the search before.
  auto of_this_position = [&](move m) { return m != no_move && is_legal_by_generation(game.pos(), m) ? m : no_move; };
  named.first_move = of_this_position(named.first_move);
  engine::root_move_searched searched = game.eng.searched_root_move();
  searched.m = of_this_position(searched.m);
  return status_line(game.pos(), named, root_moves, searched.m, searched.number);
}

// Runs on the caller's thread, so the loop reads no command until the benchmark ends.
void run_console_bench(game_state& game, std::shared_ptr<const nnue_network> network) {
  std::ostringstream total;
  run_bench(std::cerr, total, bench_default_depth, std::move(network));
  game.say(total.str());
}

}  // namespace varnik
