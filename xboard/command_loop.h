#pragma once
// The line-oriented command loop shared by XBoard GUIs and people at a terminal.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "chess/move.h"
#include "engine/engine.h"
#include "xboard/console_commands.h"
#include "xboard/game_state.h"
#include "xboard/xboard_listener.h"

namespace varnik {

struct config;

// Processes first_command, then every line of standard input, until "quit" or end of input.
void run_command_loop(const config& conf, const std::string& first_command);

// The loop over any pair of streams (the tests drive it through string streams).
class command_loop {
 public:
  command_loop(const config& conf, std::ostream& out);
  ~command_loop();
  command_loop(const command_loop&) = delete;
  command_loop& operator=(const command_loop&) = delete;

  // first_command (unless empty), then the lines of `in` until "quit" or end of input.
  void run(std::istream& in, const std::string& first_command);
  // One line; false when it ends the loop.
  bool handle_line(const std::string& line);
  // Ends the engine's search and a running perft (end of input, "quit").
  void stop();

  // For tests: the game, to be read only while nothing thinks.
  const game_state& game() const { return game_; }
  const engine& thinker() const { return engine_; }

 private:
  struct command {
    std::string_view line;
    std::string_view word;
    std::string_view args;
  };
  using handler = bool (command_loop::*)(const command&);
  struct dispatch_entry {
    std::string_view word;
    handler run;
  };
  static const dispatch_entry main_commands[];
  static const dispatch_entry quiet_commands[];

  // A command of quiet_commands, run beside the search; false for any other.
  bool handle_without_stopping(const command& c);
  // Ends the engine's search and drops what it found; pongs that waited for it go out.
  void stop_thinking();
  void decide_to_think();
  // What the running search's last thinking line said.
  thinking_report last_report();
  // The engine is still to answer the search for its move.
  bool still_awaiting_move();

  // XBoard commands.
  bool cmd_xboard(const command& c);
  bool cmd_quit(const command& c);
  bool cmd_protover(const command& c);
  bool cmd_ignored(const command& c);
  bool cmd_new(const command& c);
  bool cmd_force(const command& c);
  bool cmd_post(const command& c);
  bool cmd_nopost(const command& c);
  bool cmd_white(const command& c);
  bool cmd_black(const command& c);
  bool cmd_undo(const command& c);
  bool cmd_remove(const command& c);
  bool cmd_time(const command& c);
  bool cmd_level(const command& c);
  bool cmd_go(const command& c);
  bool cmd_analyze(const command& c);
  bool cmd_exit(const command& c);
  bool cmd_setboard(const command& c);
  bool cmd_st(const command& c);
  bool cmd_sd(const command& c);
  bool cmd_memory(const command& c);
  bool cmd_cores(const command& c);
  bool cmd_edit(const command& c);
  bool cmd_usermove(const command& c);
  bool cmd_variant(const command& c);
  bool cmd_option(const command& c);
  bool cmd_egtpath(const command& c);
  bool cmd_exclude(const command& c);
  bool cmd_include(const command& c);
  bool cmd_result(const command& c);
  bool cmd_hard(const command& c);
  bool cmd_easy(const command& c);
  bool cmd_status(const command& c);
  bool cmd_help(const command& c);
  bool cmd_hint(const command& c);
  bool cmd_move_now(const command& c);
  // Console commands.
  bool cmd_moves(const command& c);
  bool cmd_fen(const command& c);
  bool cmd_eval(const command& c);
  bool cmd_hash(const command& c);
  bool cmd_see(const command& c);
  bool cmd_board(const command& c);
  bool cmd_probe(const command& c);
  bool cmd_perft(const command& c);
  bool cmd_bench(const command& c);
  // Any other line: a move, else a FEN position, else the FEN reader's complaint when the line
  // looks like one, else the move parser's.
  bool move_or_position(const command& c);

  void set_side_to_move(color side, const char* command_word);
  // A spin or check of the settings from a command's number, read as XBoard's numbers are and
  // clamped to the row's range; false when the text starts with no number.
  bool set_number(std::string_view name, std::string_view text);

  shared_output output_;
  xboard_listener listener_;
  engine engine_;  // declared after what its events reach: stopped and destroyed first
  game_state game_;
  bool told_how_to_move_now_ = false;  // a person thinking without a clock has been told about "?"
  console_perft perft_;
};

}  // namespace varnik
