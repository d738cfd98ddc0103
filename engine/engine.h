#pragma once
// The engine that both protocols drive: the game, the search driver with its tables, the clock
// keeper and the thinking thread. A front-end turns its protocol's text into these calls and the
// listener's events into text; the engine knows no protocol.
//
// Calls come from one thread, the front-end's. Every call that changes the game or starts a
// search first ends the running one, so at most one search runs and the game never changes under
// it; only the engine's own move, when it plays its moves, is played by the thinking thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chess/move.h"
#include "engine/clock_keeper.h"
#include "engine/engine_listener.h"
#include "engine/settings.h"
#include "search/game_session.h"
#include "search/search_request.h"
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

  // The game. Each ends the running search first (as `stop` does).
  // The start position and a fresh clock; the tables keep what they hold (clear_tables empties them).
  void new_game();
  void set_position(const position& p, bool from_start);
  void play(move m);  // m must be legal in the current position
  bool take_back(unsigned plies);
  // Read between searches; the engine's own move changes it at the end of a search.
  const game_session& game() const;

  // Thinking. A request that carries the engine's settings; the caller adds its limits.
  search_request new_request() const;
  // Thinks for a move as the request says, on the thinking thread: a book move or a prepared
  // recapture answers at once (on the calling thread) when the request allows one (a timed search
  // for a move over every root move). The clock keeper sets the time budget unless the request
  // carries one already. An infinite or ponder search holds its move until `stop` (or, pondering,
  // `ponder_hit`).
  void think(search_request request);
  // The ponder search becomes the search for the move, timed from now; nothing otherwise.
  void ponder_hit();
  // Ends the running search; a search for a move reports its move as at its end, and a move held
  // for `stop` stays held.
  void end_search();
  // Ends the running search; its move is reported as at its end, and a held move now.
  void stop();
  // Ends the running search and drops what it found: nothing more is reported.
  void cancel();
  // Ends the search for a move at once, which then reports its best move so far. False when no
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
  // The clock commands of the protocols; not while a search runs.
  clock_keeper& clock();
  const clock_keeper& clock() const;
  // The engine's clock as the GUI reports it (see clock_keeper::report_clock); what it teaches
  // goes to the diagnostics.
  void report_clock(duration own, duration tolerance);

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
  // The statistics of every search so far, to the diagnostics stream.
  void report_statistics_totals();

  class impl;

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace varnik
