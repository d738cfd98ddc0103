/*
 * Reads commands line by line and turns them into changes to the game, requests to the engine and
 * replies. handle_line deals with "ping", edit mode and "wait" first, then tries the quiet
 * commands, which run beside a search. Anything else first ends a perft and the search, then runs
 * as a main command or is read as a move or a position. Unless that ends the loop, decide_to_think
 * then starts a new search if the game calls for one. What the search shares with the loop sits in
 * the game's output and is read here under its lock.
 */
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

// One day, 86,400,000 ms: "wait 100000000" is cut to that.
constexpr std::int64_t longest_wait_ms = 24LL * 3600 * 1000;

}  // namespace

// Tested in this order; any other word falls through to the move-or-position rule. Each of these
// may change the game, the clock or the search's settings, so the running search ends first.
const command_loop::dispatch_entry command_loop::main_commands[] = {
    {"quit", &command_loop::cmd_quit},
    {"result", &command_loop::cmd_result},
    {"new", &command_loop::cmd_new},
    {"force", &command_loop::cmd_force},
    {"white", &command_loop::cmd_white},
    {"black", &command_loop::cmd_black},
    {"undo", &command_loop::cmd_undo},
    {"remove", &command_loop::cmd_remove},
    {"level", &command_loop::cmd_level},
    {"go", &command_loop::cmd_go},
    {"analyze", &command_loop::cmd_analyze},
    {"exit", &command_loop::cmd_exit},
    {"setboard", &command_loop::cmd_setboard},
    {"st", &command_loop::cmd_st},
    {"sd", &command_loop::cmd_sd},
    {"memory", &command_loop::cmd_memory},
    {"cores", &command_loop::cmd_cores},
    {"edit", &command_loop::cmd_edit},
    {"usermove", &command_loop::cmd_usermove},
    {"variant", &command_loop::cmd_variant},
    {"option", &command_loop::cmd_option},
    {"exclude", &command_loop::cmd_exclude},
    {"include", &command_loop::cmd_include},
    {"moves", &command_loop::cmd_moves},
    {"fen", &command_loop::cmd_fen},
    {"score", &command_loop::cmd_eval},
    {"eval", &command_loop::cmd_eval},
    {"hash", &command_loop::cmd_hash},
    {"see", &command_loop::cmd_see},
    {"board", &command_loop::cmd_board},
    {"perft", &command_loop::cmd_perft},
    {"bench", &command_loop::cmd_bench},
    {"probe", &command_loop::cmd_probe},
    {"egtpath", &command_loop::cmd_egtpath},
};

// Commands that change none of that: a running search goes on, on the clock it started with.
const command_loop::dispatch_entry command_loop::quiet_commands[] = {
    {"xboard", &command_loop::cmd_xboard},    {"protover", &command_loop::cmd_protover},
    {"post", &command_loop::cmd_post},        {"nopost", &command_loop::cmd_nopost},
    {"time", &command_loop::cmd_time},        {"otim", &command_loop::cmd_ignored},
    {"random", &command_loop::cmd_ignored},   {"computer", &command_loop::cmd_ignored},
    {"accepted", &command_loop::cmd_ignored}, {"rejected", &command_loop::cmd_ignored},
    {"name", &command_loop::cmd_ignored},     {"rating", &command_loop::cmd_ignored},
    {"ics", &command_loop::cmd_ignored},      {"hard", &command_loop::cmd_hard},
    {"easy", &command_loop::cmd_easy},        {".", &command_loop::cmd_status},
    {"help", &command_loop::cmd_help},        {"hint", &command_loop::cmd_hint},
    {"?", &command_loop::cmd_move_now},
};

void run_command_loop(const config& conf, const std::string& first_command) {
  // Comes before the loop is built, so that a failed check exits before an engine is constructed.
  exit_without_needed_popcount(std::cout);
  command_loop loop(conf, std::cout);
  loop.run(std::cin, first_command);
}

namespace {

engine_options xboard_engine_options() {
  engine_options options;
  options.plays_own_moves = true;
  options.reports_changed_lines_only = true;
  options.first_lag = duration::milliseconds(first_xboard_lag_ms);
  options.quick_answers = engine_options::quick::always;
  return options;
}

}  // namespace

// The tables wait for the first search or "memory": console commands never need them.
command_loop::command_loop(const config& conf, std::ostream& out)
    : output_(out), listener_(output_), engine_(conf, listener_, xboard_engine_options()), game_(engine_, output_) {}

// Ends both workers while every member still exists; the members then go in reverse order of
// declaration, perft_ first and output_ last.
command_loop::~command_loop() { stop(); }

void command_loop::stop() {
  perft_.stop();
  stop_thinking();
}

// The search has to be over before search_answered runs: that call releases the pongs held back
// for it.
void command_loop::stop_thinking() {
  engine_.abandon_search();
  search_answered(output_);
}

// A first command that ends the loop returns before `in` is read. At the end of input no further
// command comes to finish a perft, so finish() is called here: "perft 5" as the last line still
// counts to depth 5 before stop().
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
  // Taken before anything can block: decide_to_think starts the search's time here, so ending a
  // perft or the old search counts as thinking time.
  const timestamp received = timestamp::now();
  if (line.empty()) return true;
  // The views point into `line`, so a command must not outlive this call.
  command c;
  c.line = line;
  const std::size_t blank = c.line.find(' ');
  // "level 40 5 0" splits into "level" and "40 5 0"; "go" has no blank, so the word is the whole
  // line and args is empty. A line with a leading blank has an empty word, matches no command and
  // is tried whole as a move or a position.
  c.word = c.line.substr(0, blank);
  c.args = blank == std::string_view::npos ? std::string_view() : c.line.substr(blank + 1);
  game_.receive_time = received;
  // Stands before the edit-mode test so that a ping is handled there too, not taken for an edit
  // line.
  if (c.word == "ping") {
    answer_ping(output_, trim_blanks(c.args));
    return true;
  }
  // While editing, lines bypass both command tables and decide_to_think; the editor's result alone
  // says whether the loop goes on.
  if (game_.mode == game_mode::edit) return handle_edit_line(game_, line);
  // Sleeps on the loop's own thread, so the next line is not read until the time is up. A negative
  // number waits 0 ms, and text without a number returns at once.
  if (c.word == "wait") {
    // A running search goes on meanwhile, and can move.
    if (const auto ms = read_integer(c.args))
      sleep_for(duration::milliseconds(static_cast<std::uint64_t>(std::clamp<std::int64_t>(*ms, 0, longest_wait_ms))));
    return true;
  }
  // Returns without decide_to_think, so a quiet command does not start a search.
  if (handle_without_stopping(c)) return true;
  perft_.finish();  // a count to a depth of its own ends first
  // Even a command that only looks, such as "fen", ends the search; decide_to_think below starts a
  // fresh one if the engine is still to think.
  stop_thinking();
  const auto entry = std::find_if(std::begin(main_commands), std::end(main_commands),
                                  [&](const dispatch_entry& e) { return e.word == c.word; });
  // A word found in the table is not tried as a move or a FEN, whatever its handler makes of the
  // arguments.
  const bool go_on = entry != std::end(main_commands) ? (this->*(entry->run))(c) : move_or_position(c);
  if (!go_on) return false;
  decide_to_think();
  return true;
}

// The handler's own result is dropped: true means only that the word was a quiet command, so none
// of these can end the loop.
bool command_loop::handle_without_stopping(const command& c) {
  const auto entry = std::find_if(std::begin(quiet_commands), std::end(quiet_commands),
                                  [&](const dispatch_entry& e) { return e.word == c.word; });
  if (entry == std::end(quiet_commands)) return false;
  (this->*(entry->run))(c);
  return true;
}

bool command_loop::cmd_hard(const command&) {
  engine_.set_option(setting_name::ponder, "true");
  return true;
}

bool command_loop::cmd_easy(const command&) {
  engine_.set_option(setting_name::ponder, "false");
  return true;
}

// A status line while analysing, else nothing.
bool command_loop::cmd_status(const command&) {
  if (game_.mode == game_mode::analyze) game_.say(analysis_status(game_, last_report()));
  return true;
}

bool command_loop::cmd_help(const command&) {
  game_.say(console_help());
  return true;
}

bool command_loop::cmd_hint(const command&) {
  print_hint(game_, engine_.hint());
  return true;
}

// The running search for a move answers now.
bool command_loop::cmd_move_now(const command&) {
  if (!engine_.move_now()) game_.say("Error (command not legal now): ?\n");
  return true;
}

// Returns a copy and lets go of the lock at once, because analysis_status, which receives the
// copy, takes the same lock itself.
thinking_report command_loop::last_report() {
  scoped_lock lock(game_.output.lock);
  return game_.output.last_report;
}

// Analysis searches whichever side is to move; play searches only when that side is the engine's.
// In other modes nothing starts.
void command_loop::decide_to_think() {
  const bool analysing = game_.mode == game_mode::analyze;
  if (!analysing && (game_.mode != game_mode::play || game_.pos().side_to_move != game_.engine_colour)) return;
  search_limits limits;
  limits.start = game_.receive_time;
  limits.infinite = analysing;
  // A limit below max_search_ply bounds the search by itself, so the console's default time is not
  // needed.
  const bool depth_limited = engine_.settings().depth_limit < max_search_ply;
  const auto side = static_cast<color>(game_.pos().side_to_move);
  reported_clock clock;  // analysis: none
  bool unlimited = false;
  {
    // Everything is set in one hold of the lock, released before think(). awaiting_move has to be
    // set by then, since think() may answer at once and the test after it would otherwise misread
    // a finished move.
    scoped_lock lock(game_.output.lock);
    limits.excluded_moves = game_.output.excluded_moves;
    game_.output.awaiting_move = !analysing;
    game_.output.last_report = {};
    // An XBoard GUI always sets a clock; a person who set none gets an answer all the same.
    unlimited = !analysing && !game_.output.clock.bounds_searches() && !depth_limited;
    // With no clock, "st" or depth limit the search gets console_move_seconds; otherwise the "st"
    // time, which is empty if none was given.
    limits.movetime = unlimited ? duration::seconds(console_move_seconds) : game_.output.clock.move_time();
    // take() uses up the reported time, so analysis leaves it alone for the next search in play.
    if (!analysing) clock = game_.output.clock.take(side);
  }
  engine_.think(limits, clock);
  // Only a search takes that time: a book move or a prepared recapture has answered already.
  if (unlimited && still_awaiting_move()) tell_how_to_move_now(std::cerr, told_how_to_move_now_);
}

bool command_loop::still_awaiting_move() {
  scoped_lock lock(game_.output.lock);
  return game_.output.awaiting_move;
}

bool command_loop::cmd_moves(const command& c) {
  print_moves(game_, c.args);
  return true;
}

bool command_loop::cmd_fen(const command&) {
  game_.say(position_to_fen(game_.chess960(), game_.pos()) + "\n");
  return true;
}

bool command_loop::cmd_eval(const command&) {
  game_.say(engine_.evaluation_report());
  return true;
}

bool command_loop::cmd_hash(const command&) {
  game_.say(std::to_string(game_.pos().hash) + "\n");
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

bool command_loop::cmd_probe(const command&) {
  print_tablebase_probe(game_, engine_.tablebases());
  return true;
}

// No argument gives depth 0, which console_perft takes as counting until stopped. A typed 0 is
// therefore refused, as is a negative number, which clamps to 0; a number above
// deepest_console_perft is lowered to it.
bool command_loop::cmd_perft(const command& c) {
  const bool to_depth = !trim_blanks(c.args).empty();
  const auto depth = to_depth ? read_clamped(c.args, 0, deepest_console_perft) : 0;
  if (!depth || (to_depth && *depth == 0)) {
    game_.say("Error (bad command): Not a valid perft command\n");
    return true;
  }
  perft_.start(game_.pos(), static_cast<unsigned>(*depth));
  return true;
}

bool command_loop::cmd_bench(const command&) {
  run_console_bench(game_, engine_.network());
  return true;
}

// The move parser goes first and the FEN reader second, both on the whole line because a FEN
// contains blanks. The FEN is read into a local position, so one that fails leaves the game as it
// was.
bool command_loop::move_or_position(const command& c) {
  move m = no_move;
  std::string move_error;
  if (parse_move(game_.pos(), c.line, m, move_error)) {
    make_game_move(game_, m);
    return true;
  }
  position p;
  std::string fen_error;
  if (parse_fen(game_.chess960(), c.line, p, &fen_error)) {
    set_up_position(game_, p);
    return true;
  }
  // "8/8 w" has a slash and a second field, so the FEN reader's complaint is shown; "e9" gets the
  // move parser's message followed by the line.
  game_.say((looks_like_fen(c.line) ? "Error (bad command): Not a valid FEN position: " + fen_error
                                    : move_error + ": " + std::string(c.line)) +
            "\n");
  return true;
}

}  // namespace varnik
