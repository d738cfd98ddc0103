#pragma once
// What the command loop keeps beside the engine: the modes, the side the engine plays, the
// moves a search may not choose, edit mode's board, and the protocol's own output. The game
// itself is the engine's.
#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"
#include "engine/engine.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "search/game_session.h"
#include "search/search_request.h"
#include "xboard/thinking_line.h"

namespace varnik {

enum class game_mode { force = 0, play = 1, analyze = 2, edit = 3 };

// Result lines as CECP reads them: the result, then its comment in braces.
inline constexpr const char* white_wins_line = "1-0 {White wins}\n";
inline constexpr const char* black_wins_line = "0-1 {Black wins}\n";
inline constexpr const char* draw_line = "1/2-1/2 {Draw}\n";

struct game_state {
  explicit game_state(std::ostream& out);

  const position& pos() const { return eng->game().current(); }
  const game_session& session() const { return eng->game(); }
  bool chess960() const { return eng->settings().chess960; }
  // One whole piece of output; the engine's thread writes between them.
  void say(const std::string& text);
  // The game changed: "exclude" no longer holds.
  void forget_excluded_moves();

  std::ostream& out;  // protocol replies, thinking lines and moves; written under output_mutex
  mutex output_mutex;  // the output and what the engine's events change below
  engine* eng = nullptr;

  game_mode mode = game_mode::play;
  color engine_colour = black;
  std::atomic<bool> post{true};
  timestamp receive_time;
  allowed_move_set excluded_moves;  // "exclude": root moves the next search may not choose; under output_mutex
  bool awaiting_move = false;       // the engine searches for its move; under output_mutex
  std::vector<std::string> held_pongs;  // until that search has answered; under output_mutex
  thinking_report last_report;          // of the running search's last line; under output_mutex
  // "time": the clock as the GUI last reported it, until no search reads the engine's clock; the
  // engine's own move makes it stale. Under output_mutex.
  std::optional<duration> reported_clock;
  position edit_board;              // edit mode: the board being set up
  color edit_saved_side = white;    // edit mode: the side to move on entering it
};

// "time": the report waits for the end of the running search, if one runs.
void record_reported_clock(game_state& game, duration own);
// The report still to feed to the engine, if any; it is then no longer kept.
std::optional<duration> take_reported_clock(game_state& game);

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
