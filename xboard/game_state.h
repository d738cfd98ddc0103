#pragma once
// The game the command loop keeps: the game record, clocks and modes. One per loop, shared
// with the thinking thread under `state_mutex`.
#include <cstdint>
#include <ostream>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "search/game_session.h"
#include "search/search_request.h"
#include "search/time_management.h"

namespace varnik {

struct config;

enum class game_mode { force = 0, play = 1, analyze = 2, edit = 3 };

// Result lines as CECP reads them: the result, then its comment in braces.
inline constexpr const char* white_wins_line = "1-0 {White wins}\n";
inline constexpr const char* black_wins_line = "0-1 {Black wins}\n";
inline constexpr const char* draw_line = "1/2-1/2 {Draw}\n";

struct game_state {
  game_state(config& conf, std::ostream& out);

  const position& pos() const { return session.current(); }

  config& conf;
  std::ostream& out;  // protocol replies; thinking lines and moves of the thinking thread too
  mutex state_mutex;

  game_session session;
  int ply_count = 1;  // 1 + plies played since "new"; the search counter and the clock's ply
  xboard_time_state clock;
  game_mode mode = game_mode::play;
  color engine_colour = black;
  bool post = true;
  bool told_how_to_move_now = false;  // the default think's notice is written once a session
  timestamp receive_time;
  allowed_move_set excluded_moves;  // "exclude": root moves the next search may not choose
  position edit_board;              // edit mode: the board being set up
  color edit_saved_side = white;    // edit mode: the side to move on entering it
};

// Every move of the game: the user's, the search's, a book move or a prepared recapture. Prints
// the draw line when the game has gone more than 109 plies without a capture or pawn move.
void make_game_move(game_state& game, move m);

// Takes back n plies; false (and nothing changed) when fewer were played.
bool take_back(game_state& game, unsigned plies);

// "new": the start position and a fresh game; the mode becomes play unless analysing.
void start_new_game(game_state& game);

// "setboard": p becomes the position of a new game without book, the engine playing the side
// not to move.
void set_up_position(game_state& game, const position& p);

// p becomes the game position with a fresh record: nothing to take back, a repetition history
// starting at p, no excluded moves, no prepared recapture. The ply count is left to the caller.
void replace_position(game_state& game, const position& p, bool from_start);

}  // namespace varnik
