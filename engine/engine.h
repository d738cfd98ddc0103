#pragma once
// The engine that both protocols drive: the game, the search driver with its tables and its
// threads, and the clock keeper. A front-end turns its protocol's text into these calls and the
// listener's events into text; the engine knows no protocol.
//
// Calls come from one thread, the front-end's. Every call that changes the game or starts a
// search first ends the running one, so at most one search runs and the game never changes under
// it; only the engine's own move, when it plays its moves, is played by the search's thread (the
// driver's thread 0).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "engine/clock_keeper.h"
#include "engine/engine_listener.h"
#include "engine/game_session.h"
#include "engine/reported_clock.h"
#include "engine/search_limits.h"
#include "engine/settings.h"
#include "tablebase/tablebases.h"

namespace varnik {

struct config;
struct nnue_network;
struct position;
class transposition_table;

struct engine_options {
  // The engine plays the moves it chooses into its game, and ponders after them when asked to
  // (a GUI that sends only the opponent's moves). Otherwise it only reports them (a GUI that
  // sends the whole game before each search).
  bool plays_own_moves = false;
  // Only the line that changed is reported, not every line 1 ... MultiPV each time.
  bool reports_changed_lines_only = false;
  // Which searches for a move a book move or a prepared recapture may answer: none, only timed
  // ones (a search by depth alone is asked for its own sake), or any.
  enum class quick { never, when_timed, always };
  quick quick_answers = quick::when_timed;
  // The lag the GUI is first assumed to add to every move.
  duration first_lag;
};

class engine {
 public:
  // The settings start from the command line's record, which is read here only.
  engine(const config& start, engine_listener& listener, const engine_options& options);
  ~engine();  // ends the running search
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // The game. Each ends the running search first (as `finish_search_now` does).
  // The start position and a fresh clock; the tables keep what they hold (clear_tables empties them).
  void new_game();
  void set_position(const position& p, bool from_start);
  void play(move m);  // m must be legal in the current position
  bool take_back(unsigned plies);
  // Read between searches; the engine's own move changes it at the end of a search.
  const game_session& game() const;

  // Thinking. Thinks for a move within the limits, on the search's thread, after the clock keeper
  // has taken the clock the GUI reports and set the time budget from it: a book move or a
  // prepared recapture answers at once (on the calling thread) when the limits allow one (a
  // timed search for a move over every root move). An infinite or ponder search holds its move
  // until `stop_and_report` (or, pondering, `ponder_hit`).
  void think(const search_limits& limits, const reported_clock& clock);
  // The ponder search becomes the search for the move, timed from now; nothing otherwise.
  void ponder_hit();
  // The four ways a search ends:
  // The running search ends now and answers as at its own end: a search for a move reports its
  // move, an infinite or ponder search holds its move for stop_and_report.
  void finish_search_now();
  // As finish_search_now, and a held move is reported now (UCI "stop").
  void stop_and_report();
  // The running search ends and what it found is dropped: nothing more is reported, nothing held.
  void abandon_search();
  // The search for a move reports its best move so far, and returns once it has. False when no
  // search for a move runs (pondering and analysis have none to give).
  bool move_now();
  // Empties both tables and the search threads' memory of earlier searches: the next search runs
  // as in a fresh process. Ends the running search first.
  void clear_tables();
  // Prepares what the next search needs and can be had now (the tables at their size), unless a
  // search runs.
  void get_ready();

  // The settings (engine/settings.h), read from the front-end's thread or inside a listener's
  // event. A running search keeps the values of its request; a change applies from the next
  // search, and what the row does on a change (open the book, empty the tables) is done at once.
  const setting_values& settings() const;
  // The row of that name (any case) reads the value's text; unknown or malformed: nothing changes.
  setting_outcome set_option(std::string_view name, std::string_view value);
  // The row's starting value again (XBoard's "new" forgets "sd").
  void restore_option(std::string_view name);
  // The evaluation's network of the next search (none: the classical evaluation), as the
  // settings "Use NNUE" and "EvalFile" chose it.
  std::shared_ptr<const nnue_network> network() const;
  // The tables loaded (none: an empty set); for the console's questions, between searches.
  const tb::tablebases& tablebases() const;
  // What the clock keeper knows; read between searches.
  const clock_keeper& clock() const;

  // The root move the running search is on, and its number in the iteration (from 1); no move
  // until it has started on one. Answered while the search runs.
  struct root_move_searched {
    move m = no_move;
    unsigned number = 0;
  };
  root_move_searched searched_root_move() const;

  // The console's questions; answered while a search runs too.
  std::string evaluation_report();
  // The table's move for the current position, when it holds a legal one.
  move hint();
  // The tables of the searches; only while none runs.
  const transposition_table& table() const;
  // The statistics of every search so far, to the diagnostics.
  void report_statistics_totals();

  class impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace varnik
