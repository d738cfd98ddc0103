#include "xboard/command_loop.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "chess/fen.h"
#include "chess/move_facts.h"
#include "chess/notation.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "shell/config.h"
#include "shell/input_line.h"
#include "shell/logger.h"
#include "xboard/console_commands.h"
#include "xboard/console_help.h"
#include "xboard/edit_mode.h"
#include "xboard/number_argument.h"
#include "xboard/output_notation.h"
#include "xboard/processor_check.h"

namespace varnik {

namespace {

constexpr std::int64_t longest_wait_ms = 24LL * 3600 * 1000;

}  // namespace

// Tested in this order; any other word falls through to the move-or-position rule.
const command_loop::dispatch_entry command_loop::main_commands[] = {
    {"xboard", &command_loop::cmd_xboard},     {"quit", &command_loop::cmd_quit},
    {"?", &command_loop::cmd_move_now},        {"protover", &command_loop::cmd_protover},
    {"result", &command_loop::cmd_result},     {"new", &command_loop::cmd_new},
    {"force", &command_loop::cmd_force},       {"random", &command_loop::cmd_ignored},
    {"post", &command_loop::cmd_post},         {"nopost", &command_loop::cmd_nopost},
    {"accepted", &command_loop::cmd_ignored},  {"rejected", &command_loop::cmd_ignored},
    {"computer", &command_loop::cmd_ignored},  {"white", &command_loop::cmd_white},
    {"black", &command_loop::cmd_black},       {"undo", &command_loop::cmd_undo},
    {"remove", &command_loop::cmd_remove},     {"otim", &command_loop::cmd_ignored},
    {"time", &command_loop::cmd_time},         {"level", &command_loop::cmd_level},
    {"go", &command_loop::cmd_go},             {"analyze", &command_loop::cmd_analyze},
    {"exit", &command_loop::cmd_exit},         {"setboard", &command_loop::cmd_setboard},
    {"st", &command_loop::cmd_st},             {"sd", &command_loop::cmd_sd},
    {"memory", &command_loop::cmd_memory},     {"cores", &command_loop::cmd_cores},
    {"edit", &command_loop::cmd_edit},         {"usermove", &command_loop::cmd_usermove},
    {"variant", &command_loop::cmd_variant},   {"option", &command_loop::cmd_option},
    {"exclude", &command_loop::cmd_exclude},   {"include", &command_loop::cmd_include},
    {"moves", &command_loop::cmd_moves},       {"fen", &command_loop::cmd_fen},
    {"score", &command_loop::cmd_eval},        {"eval", &command_loop::cmd_eval},
    {"hash", &command_loop::cmd_hash},         {"see", &command_loop::cmd_see},
    {"board", &command_loop::cmd_board},       {"perft", &command_loop::cmd_perft},
    {"bench", &command_loop::cmd_bench},
};

void run_command_loop(config& conf, const std::string& first_command) {
  exit_without_needed_popcount(std::cout);
  command_loop loop(conf, std::cout);
  loop.run(std::cin, first_command);
}

// The tables wait for the first search or "memory": console commands never need them.
command_loop::command_loop(config& conf, std::ostream& out) : game_(conf, out), thinker_(game_) {}

command_loop::~command_loop() { stop(); }

void command_loop::stop() {
  perft_.stop();
  thinker_.stop_thinking();
}

void command_loop::run(std::istream& in, const std::string& first_command) {
  if (!first_command.empty() && !handle_line(first_command)) return stop();
  std::string line;
  while (read_input_line(in, line)) {
    logger::log_input(line);
    if (!handle_line(line)) return stop();
  }
  logger::debug_stream() << "EOF\n";
  perft_.finish();
  stop();
}

bool command_loop::handle_line(const std::string& line) {
  const timestamp received = timestamp::now();
  if (line.empty()) return true;
  command c;
  c.line = line;
  const std::size_t blank = c.line.find(' ');
  c.word = c.line.substr(0, blank);
  c.args = blank == std::string_view::npos ? std::string_view() : c.line.substr(blank + 1);
  {
    scoped_lock lock(game_.state_mutex);
    game_.receive_time = received;
    if (c.word == "ping") {
      thinker_.answer_ping(trim_blanks(c.args));
      return true;
    }
    if (game_.mode == game_mode::edit) return handle_edit_line(game_, line);
    if (c.word == "wait") {
      // Sleeps without the state mutex, so that a running search goes on and can move.
      const auto ms = read_integer(c.args);
      lock.unlock();
      if (ms) sleep_for(duration::milliseconds(static_cast<std::uint64_t>(std::clamp<std::int64_t>(*ms, 0, longest_wait_ms))));
      return true;
    }
    if (handle_without_stopping(c)) return true;
  }
  perft_.finish();  // a count to a depth of its own ends first
  c.best_so_far = thinker_.stop_thinking();
  scoped_lock lock(game_.state_mutex);
  game_.receive_time = received;
  const auto entry = std::find_if(std::begin(main_commands), std::end(main_commands),
                                  [&](const dispatch_entry& e) { return e.word == c.word; });
  const bool go_on = entry != std::end(main_commands) ? (this->*(entry->run))(c) : move_or_position(c);
  if (!go_on) return false;
  decide_to_think();
  return true;
}

// "hard", "easy", "." (a status line while analysing, else nothing), "help" and "hint" leave a
// running search alone.
bool command_loop::handle_without_stopping(const command& c) {
  if (c.word == "hard") {
    game_.conf.ponder = true;
  } else if (c.word == "easy") {
    game_.conf.ponder = false;
  } else if (c.word == ".") {
    if (game_.mode == game_mode::analyze) game_.out << analysis_status(game_, thinker_.last_report());
  } else if (c.word == "help") {
    game_.out << console_help();
  } else if (c.word == "hint") {
    print_hint(game_, thinker_.table());
  } else {
    return false;
  }
  return true;
}

void command_loop::decide_to_think() {
  if (game_.mode == game_mode::analyze) {
    thinker_.start_thinking(true);
  } else if (game_.mode == game_mode::play && game_.pos().side_to_move == game_.engine_colour) {
    if (try_book_move() || try_recapture()) return;
    thinker_.start_thinking(false);
  }
}

bool command_loop::try_book_move() {
  game_state& g = game_;
  if (!g.conf.use_book || g.ply_count > last_book_ply || !g.session.from_start()) return false;
  const move m = g.session.book_move();
  if (m == no_move) return false;
  play_quick_move(m);
  return true;
}

bool command_loop::try_recapture() {
  const move answer = game_.session.take_recapture().answer();
  if (answer == no_move) return false;
  play_quick_move(answer);
  return true;
}

void command_loop::play_quick_move(move m) {
  game_state& g = game_;
  g.out << "move " + move_to_output(g.conf, g.pos(), m) + "\n";
  make_game_move(g, m);
  const duration elapsed = timestamp::now() - g.receive_time;
  g.clock.time_left -= elapsed;
  g.clock.time_left += g.clock.increment;
  g.clock.moves_since_time += 1;
  logger::debug_stream() << "Elapsed: " << elapsed.milliseconds() << " ms\n";
}

bool command_loop::cmd_moves(const command& c) {
  print_moves(game_, c.args);
  return true;
}

bool command_loop::cmd_fen(const command&) {
  game_.out << position_to_fen(game_.conf.chess960, game_.pos()) + "\n";
  return true;
}

bool command_loop::cmd_eval(const command&) {
  print_evaluation(game_, thinker_.pawn_table());
  return true;
}

bool command_loop::cmd_hash(const command&) {
  game_.out << std::to_string(game_.pos().hash) + "\n";
  return true;
}

bool command_loop::cmd_see(const command& c) {
  print_see(game_, c.args, c.line);
  return true;
}

bool command_loop::cmd_board(const command&) {
  print_board(game_);
  return true;
}

bool command_loop::cmd_perft(const command& c) {
  const bool to_depth = !trim_blanks(c.args).empty();
  const auto depth = to_depth ? read_clamped(c.args, 0, deepest_console_perft) : 0;
  if (!depth || (to_depth && *depth == 0)) {
    game_.out << "Error (bad command): Not a valid perft command\n";
    return true;
  }
  perft_.start(game_.pos(), static_cast<unsigned>(*depth));
  return true;
}

bool command_loop::cmd_bench(const command&) {
  run_console_bench(game_);
  return true;
}

bool command_loop::move_or_position(const command& c) {
  move m = no_move;
  std::string move_error;
  if (parse_move(game_.pos(), c.line, m, move_error)) {
    make_game_move(game_, m);
    return true;
  }
  position p;
  std::string fen_error;
  if (parse_fen(game_.conf.chess960, c.line, p, &fen_error)) {
    set_up_position(game_, p);
    return true;
  }
  game_.out << (looks_like_fen(c.line) ? "Error (bad command): Not a valid FEN position: " + fen_error
                                       : move_error + ": " + std::string(c.line)) +
                   "\n";
  return true;
}

}  // namespace varnik
