/*
 * Supplies the help text and a one-time notice for a person playing without a clock. Both quote
 * the default thinking time from console_move_seconds, the constant decide_to_think uses for its
 * limit, so the texts and the search stay in step.
 */
#include "xboard/console_help.h"

#include "engine/clock_keeper.h"

namespace varnik {

namespace {

// Number and unit as both texts quote them: a constant of 5 would read "5 s".
std::string default_think_seconds() { return std::to_string(console_move_seconds) + " s"; }

}  // namespace

// The list is written by hand and not drawn from the command tables, so a command added, renamed
// or removed in command_loop has to be changed here as well. The adjacent literals join into one
// before the first + applies, and that + works because default_think_seconds() returns a
// std::string; two bare literals could not be added.
std::string console_help() {
  return "Commands, one a line:\n"
         "  e4, Nf3, e2e4, O-O    play a move; the engine answers when it is its turn\n"
         "  a FEN                 set up that position; the engine plays the side not to move\n"
         "  new                   a new game from the start; the engine plays black\n"
         "  go                    the engine plays the side to move, starting now\n"
         "  force                 the engine plays neither side: moves are only recorded\n"
         "  ?                     move now, with the best move found so far\n"
         "  undo, remove          take back one ply, or two\n"
         "  white, black          give the move to that side; the engine plays the other\n"
         "  level MPS BASE INC    clock: moves per control (0: all), minutes or MIN:SEC, increment s\n"
         "  time CS               the engine's clock in centiseconds\n"
         "  st SECONDS            fixed time per move (a fraction allowed)\n"
         "  sd DEPTH              depth limit in plies\n"
         "  post, nopost          show or hide the thinking lines (depth score time nodes line)\n"
         "  hard, easy            think on the opponent's time, or not\n"
         "  analyze, exit         analyse without end ('.' prints the status), and stop\n"
         "  hint                  the move the table holds for the position\n"
         "  exclude M, include M  leave a root move out of the search, or back in ('all': every move)\n"
         "  setboard FEN          set up a position\n"
         "  edit                  the board editor XBoard drives ('#' clears, 'c' colour, '.' ends)\n"
         "  variant NAME          normal or fischerandom\n"
         "  memory MIB, cores N   table size, search threads\n"
         "  option MultiPV=N      the number of lines shown\n"
         "  moves [long|full]     the legal moves in SAN (long: as XBoard moves, full: both squares)\n"
         "  fen, hash, board      the position as FEN, its hash key, a diagram\n"
         "  eval, score           the evaluation term by term\n"
         "  see MOVE              the exchange value of a capture\n"
         "  probe                 what the endgame tables say: WDL, DTZ, the best move by them\n"
         "  perft [N]             move counts on standard error, to depth N or until the next command\n"
         "  bench                 the fixed search benchmark\n"
         "  wait MS               pause reading for MS milliseconds\n"
         "  xboard, protover N, ping N, usermove M, result R, otim CS: the XBoard protocol's own\n"
         "  help                  this list\n"
         "  quit                  end the program\n"
         "With no clock (level, time), no st and no depth limit (sd, --depth) the engine thinks " +
         default_think_seconds() + " per move;\n'?' moves at once.\n";
}

// The caller owns `told`, so the notice appears once for each command loop, not once for each
// search or process. The loop passes standard error, which keeps this line out of the replies that
// run_command_loop sends to standard output. The text has to fit the case in which it is called: a
// search running on the default time, with the move still to come.
void tell_how_to_move_now(std::ostream& out, bool& told) {
  if (told) return;
  told = true;
  out << "Thinking " << default_think_seconds() << " (no level, time, st or sd set); type ? to move at once\n";
}

}  // namespace varnik
