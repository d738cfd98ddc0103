// The XBoard protocol commands of the command loop.
#include <cstdint>
#include <optional>
#include <string>

#include "chess/fen.h"
#include "chess/notation.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "shell/version.h"
#include "xboard/command_loop.h"
#include "xboard/edit_mode.h"
#include "xboard/number_argument.h"
#include "xboard/output_notation.h"
#include "xboard/time_arguments.h"

namespace varnik {

namespace {

// The move named by "exclude" or "include"; no_move, after the error line, when it names none.
// The feature's text of a row, with the value it has now as its default (CECP marks a combo's
// default with a star).
std::string option_feature(const setting_row& row, const setting_values& values) {
  const std::string name(row.name);
  const std::string value = setting_text(row, values);
  switch (row.kind) {
    case setting_kind::spin:
      return name + " -spin " + value + " " + std::to_string(row.low) + " " + std::to_string(row.high);
    case setting_kind::check:
      return name + " -check " + (values.*row.flag ? "1" : "0");
    case setting_kind::button:
      return name + " -button";
    case setting_kind::string:
      return name + (row.names_file ? " -file " : " -string ") + value;
    case setting_kind::combo: {
      // The first choice follows a blank, the others a separator. With choices a, b and c and the
      // value b this gives NAME -combo a /// *b /// c.
      std::string line = name + " -combo";
      for (const std::string_view choice : row.choices)
        line += std::string(choice == row.choices.front() ? " " : " /// ") + (choice == value ? "*" : "") +
                std::string(choice);
      return line;
    }
  }
  return name;
}

// Reads the text against the current position. A failure is reported here, so callers need only
// skip no_move.
move listed_move(game_state& game, std::string_view text) {
  move m = no_move;
  std::string error;
  if (!parse_move(game.pos(), text, m, error)) {
    game.say("Error (bad command): Not a valid move\n");
    return no_move;
  }
  return m;
}

}  // namespace

bool command_loop::cmd_xboard(const command&) {
  game_.say("\n");
  return true;
}

// Handlers return whether the loop goes on; this is the one here that ends it.
bool command_loop::cmd_quit(const command&) { return false; }

bool command_loop::cmd_protover(const command&) {
  std::string features =
      "feature analyze=1\n"
      "feature myname=\"" +
      name_and_version() +
      "\"\n"
      "feature setboard=1\n"
      "feature sigint=0\n"
      "feature variants=\"normal,fischerandom\"\n"
      "feature memory=1\n"
      "feature smp=1\n";
  const setting_values& values = engine_.settings();
  for (const setting_row& row : setting_rows())
    if (row.xboard) features += "feature option=\"" + option_feature(row, values) + "\"\n";
  // done=1 tells the GUI that the list is complete, so it comes last. The whole list goes out in
  // one say, so the engine's thread cannot write between its lines.
  game_.say(features + "feature egt=\"syzygy\"\nfeature exclude=1\nfeature ping=1\nfeature done=1\n");
  return true;
}

bool command_loop::cmd_ignored(const command&) { return true; }

// The game is over: nothing more is played until the next game is set up.
bool command_loop::cmd_result(const command&) {
  // Analysis and the other modes are left as they are.
  if (game_.mode == game_mode::play) game_.mode = game_mode::force;
  return true;
}

bool command_loop::cmd_new(const command&) {
  start_new_game(game_);
  // Taken only now, because start_new_game calls the engine and takes this same lock itself.
  scoped_lock hold(output_.lock);
  output_.clock.new_game();
  return true;
}

bool command_loop::cmd_force(const command&) {
  game_.mode = game_mode::force;
  return true;
}

bool command_loop::cmd_post(const command&) {
  game_.output.post = true;
  return true;
}

bool command_loop::cmd_nopost(const command&) {
  game_.output.post = false;
  return true;
}

// Passing the move to the other side makes the game record meaningless, so it starts anew;
// a side change that would leave the side not to move in check is refused.
void command_loop::set_side_to_move(color side, const char* command_word) {
  // When the side already has the move, the game record is kept and only the engine's colour
  // changes.
  if (game_.pos().side_to_move != side) {
    position p = game_.pos();
    p.side_to_move = side;
    // The en passant right belonged to the side that had the move. The hash follows both changes,
    // since it has to describe the new position.
    p.enpassant_square = 0;
    p.hash = compute_hash(p);
    std::string error;
    if (!verify_position(p, error)) {
      // Refused before anything is stored: the position, the record and the engine's colour stay.
      game_.say(std::string("Error (command not legal now): ") + command_word + "\n");
      return;
    }
    replace_position(game_, p, game_.session().from_start());
  }
  game_.engine_colour = opposite(side);
}

bool command_loop::cmd_white(const command&) {
  set_side_to_move(white, "white");
  return true;
}

bool command_loop::cmd_black(const command&) {
  set_side_to_move(black, "black");
  return true;
}

bool command_loop::cmd_undo(const command&) {
  if (!take_back(game_, 1)) game_.say("Error (command not legal now): undo\n");
  return true;
}

bool command_loop::cmd_remove(const command&) {
  // Two plies, one by each side, so the same side is to move again.
  if (!take_back(game_, 2)) game_.say("Error (command not legal now): remove\n");
  return true;
}

bool command_loop::cmd_time(const command& c) {
  // Values beyond a century are cut to it in both directions, not refused; a clock below zero
  // stays negative.
  const auto centiseconds = read_clamped(c.args, -longest_clock_cs, longest_clock_cs);
  if (!centiseconds) {
    game_.say("Error (bad command): Not a valid time command\n");
    return true;
  }
  scoped_lock hold(output_.lock);  // a search may run: the time waits for the next one
  // One centisecond is 10000 microseconds: 6000 becomes 60000000, one minute. At the largest
  // argument the product is about 3.2e15, well within 64 bits.
  output_.clock.time(duration::microseconds(*centiseconds * 10000));
  return true;
}

bool command_loop::cmd_level(const command& c) {
  const auto level = read_level(c.args);
  if (!level) {
    game_.say("Error (bad command): Not a valid level command\n");
    return true;
  }
  // The arguments are read before the lock is taken, since the error path takes it through say.
  scoped_lock hold(output_.lock);
  output_.clock.level(level->moves_per_control, level->base, level->increment);
  return true;
}

bool command_loop::cmd_go(const command&) {
  game_.mode = game_mode::play;
  // The engine takes over whichever side is to move, unlike "white" and "black", which give it the
  // other side.
  game_.engine_colour = static_cast<color>(game_.pos().side_to_move);
  return true;
}

bool command_loop::cmd_analyze(const command&) {
  game_.mode = game_mode::analyze;
  return true;
}

bool command_loop::cmd_exit(const command&) {
  game_.mode = game_mode::play;
  return true;
}

bool command_loop::cmd_setboard(const command& c) {
  position p;
  std::string error;
  // Parsed into a local position, so that a bad FEN leaves the game as it was.
  if (!parse_fen(game_.chess960(), c.args, p, &error)) {
    game_.say("Error (bad command): Not a valid FEN position: " + error + "\n");
    return true;
  }
  set_up_position(game_, p);
  return true;
}

bool command_loop::cmd_st(const command& c) {
  const auto time = read_move_time(c.args);
  if (!time) {
    game_.say("Error (bad command): Not a valid st command\n");
    return true;
  }
  scoped_lock hold(output_.lock);
  output_.clock.fixed_time(*time);
  return true;
}

bool command_loop::set_number(std::string_view name, std::string_view text) {
  // The name has to belong to a setting row, which the callers ensure: they pass fixed names or
  // that of a row they have found.
  const setting_row& row = *find_setting(name);
  // A number outside the row's range is clamped, not refused: with a range of 1 to 8, 20 sets 8.
  // Only text without a leading number fails. A check is clamped to 0 or 1, so 5 turns it on.
  const auto number =
      read_clamped(text, row.kind == setting_kind::check ? 0 : row.low, row.kind == setting_kind::check ? 1 : row.high);
  if (!number) return false;
  engine_.set_option(name,
                     row.kind == setting_kind::check ? (*number != 0 ? "true" : "false") : std::to_string(*number));
  return true;
}

bool command_loop::cmd_sd(const command& c) {
  // The limit stays until start_new_game restores the option.
  if (!set_number(setting_name::depth_limit, c.args)) game_.say("Error (bad command): Not a valid sd command\n");
  return true;
}

bool command_loop::cmd_memory(const command& c) {
  if (!set_number(setting_name::hash, c.args)) {
    game_.say("Error (bad command): Not a valid memory command\n");
    return true;
  }
  // Paid for now, while the GUI is setting up, not on the clock of the first search.
  engine_.get_ready();
  return true;
}

bool command_loop::cmd_cores(const command& c) {
  if (!set_number(setting_name::threads, c.args)) game_.say("Error (bad command): Not a valid cores command\n");
  return true;
}

bool command_loop::cmd_edit(const command&) {
  enter_edit_mode(game_);
  return true;
}

bool command_loop::cmd_usermove(const command& c) {
  move m = no_move;
  std::string error;
  if (!parse_move(game_.pos(), c.args, m, error)) {
    game_.say("Error (bad command): Not a valid move: " + error + "\n");
    return true;
  }
  // Goes through the shared path, which may print the draw line and drops the excluded moves.
  make_game_move(game_, m);
  return true;
}

bool command_loop::cmd_variant(const command& c) {
  const std::string_view name = c.args;
  if (name == "normal") {
    engine_.set_option(setting_name::chess960, "false");
  } else if (name == "fischerrandom" || name == "fischerandom" || name == "fisherandom" || name == "fisherrandom" ||
             name == "frc") {
    // Later setboard and edit commands read this setting through chess960().
    engine_.set_option(setting_name::chess960, "true");
  } else {
    game_.say("Error (bad command): Not a valid variant\n");
  }
  return true;
}

// "option NAME=VALUE", or "option NAME" for a button: the rows offered as features.
bool command_loop::cmd_option(const command& c) {
  // Only the first '=' splits, so a value may hold more of them. Without one, substr(0, npos)
  // gives the whole text as the name, and the test below keeps npos + 1, which wraps to 0, from
  // giving it as the value too.
  const std::size_t equals = c.args.find('=');
  const std::string_view name = trim_blanks(c.args.substr(0, equals));
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : c.args.substr(equals + 1);
  const setting_row* row = find_setting(name);
  if (row == nullptr || !row->xboard) {
    game_.say("Error (bad command): Not a known option\n");
    return true;
  }
  // A button needs no value; every other kind needs the '=', even if nothing follows it.
  bool valid = row->kind == setting_kind::button || equals != std::string_view::npos;
  // Numbers go through set_number and are clamped; the other kinds are judged by the engine's
  // answer.
  if (valid && (row->kind == setting_kind::spin || row->kind == setting_kind::check))
    valid = set_number(row->name, value);
  else if (valid) valid = engine_.set_option(row->name, value) == setting_outcome::set;
  if (!valid) game_.say("Error (bad command): Not a valid value\n");
  return true;
}

// "egtpath syzygy FOLDERS": the folders, joined by ':', may hold blanks.
bool command_loop::cmd_egtpath(const command& c) {
  // Split at the first blank only: "syzygy a b:c" gives the kind "syzygy" and the folders "a b:c".
  const std::size_t blank = c.args.find(' ');
  const std::string_view kind = c.args.substr(0, blank);
  if (kind != "syzygy") {
    game_.say("Error (bad command): Not a known kind of tablebase\n");
    return true;
  }
  const std::string_view folders = blank == std::string_view::npos ? std::string_view() : c.args.substr(blank + 1);
  engine_.set_option(setting_name::syzygy_path, trim_blanks(folders));
  return true;
}

bool command_loop::cmd_exclude(const command& c) {
  // The engine's thread forgets the set when it moves, so it changes only under the lock.
  if (c.args == "all") {
    // Worked out before the lock is taken, since reading the position calls the engine. With all
    // legal moves excluded, later "include" commands can admit just a few.
    const auto legal = calculate_moves(game_.pos());
    scoped_lock hold(game_.output.lock);
    for (const move m : legal) game_.output.excluded_moves.insert(m);
    return true;
  }
  const move m = listed_move(game_, c.args);
  scoped_lock hold(game_.output.lock);
  if (m != no_move) game_.output.excluded_moves.insert(m);
  return true;
}

bool command_loop::cmd_include(const command& c) {
  // Resolved before locking: listed_move may report an error, and say takes the same lock.
  const move m = c.args == "all" ? no_move : listed_move(game_, c.args);
  scoped_lock hold(game_.output.lock);
  if (c.args == "all") game_.output.excluded_moves.clear();
  else if (m != no_move) game_.output.excluded_moves.erase(m);
  return true;
}

}  // namespace varnik
