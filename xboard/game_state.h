#pragma once
// What the XBoard front-end keeps beside the engine: the output it shares with the engine's
// thread, under one lock, and the loop's own state (the modes, the side the engine plays, edit
// mode's board). The game itself is the engine's.
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"
#include "engine/engine.h"
#include "engine/game_session.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "xboard/clock_commands.h"
#include "xboard/thinking_line.h"

namespace varnik {

enum class game_mode { force = 0, play = 1, analyze = 2, edit = 3 };

// Result lines as CECP reads them: the result, then its comment in braces.
inline constexpr const char* white_wins_line = "1-0 {White wins}\n";
inline constexpr const char* black_wins_line = "0-1 {Black wins}\n";
inline constexpr const char* draw_line = "1/2-1/2 {Draw}\n";

// What the loop's thread and the engine's thread share: the protocol's output and what the
// engine's events change.
class shared_output {
 public:
  explicit shared_output(std::ostream& out_) : out(out_) {}
  // One whole piece of output; the engine's thread writes between them.
  void say(const std::string& text);

  // The XBoard front-end's one lock: held while one piece of output is written and while the
  // fields below are read or changed; never while the engine is called, since the engine's events
  // take it under the engine's own lock.
  mutex lock;
  std::ostream& out;  // protocol replies, thinking lines and moves
  allowed_move_set excluded_moves;  // "exclude": root moves the next search may not choose
  bool awaiting_move = false;  // the engine searches for its move
  std::vector<std::string> held_pongs;  // until that search has answered
  thinking_report last_report;  // of the running search's last line
  // What the clock commands said since the last search, handed to the engine with the next one: a
  // "time" may come while a search runs, and the engine's own move makes it stale.
  clock_commands clock;
  std::atomic<bool> post{true};  // thinking lines go to the output (else to the diagnostics); no lock
};

// The loop's side of the game, on the loop's thread: the modes, the side the engine plays and edit
// mode's board. The game itself is the engine's.
class game_state {
 public:
  game_state(engine& engine_, shared_output& output_) : eng(engine_), output(output_) {}

  const position& pos() const { return eng.game().current(); }
  const game_session& session() const { return eng.game(); }
  bool chess960() const { return eng.settings().chess960; }
  void say(const std::string& text) { output.say(text); }
  // The game changed: "exclude" no longer holds.
  void forget_excluded_moves();

  engine& eng;
  shared_output& output;
  game_mode mode = game_mode::play;
  color engine_colour = black;
  timestamp receive_time;
  position edit_board;  // edit mode: the board being set up
  color edit_saved_side = white;  // edit mode: the side to move on entering it
};

// Every move of the game but the engine's own. Prints the draw line when the game has gone on
// too long without a capture or pawn move.
void make_game_move(game_state& game, move m);

// Takes back n plies; false (and nothing changed) when fewer were played.
bool take_back(game_state& game, unsigned plies);

// "new": the start position and a fresh game; the mode becomes play unless analysing.
void start_new_game(game_state& game);

// "setboard": p becomes the position of a new game without book, the engine playing the side
// not to move.
void set_up_position(game_state& game, const position& p);

// p becomes the game position with a fresh record: nothing to take back, a repetition history
// starting at p, no excluded moves.
void replace_position(game_state& game, const position& p, bool from_start);

// Whether the game, after a move, has gone so long without a capture or pawn move that a draw
// may be claimed.
bool draw_may_be_claimed(const game_session& game);

}  // namespace varnik
