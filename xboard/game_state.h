#pragma once
// The game the command loop keeps: position, history, clocks and modes. One per loop, shared
// with the thinking thread under `state_mutex`.
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "chess/move.h"
#include "chess/position.h"
#include "platform/mutex.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/seen_positions.h"
#include "search/simple_book.h"
#include "search/time_management.h"

namespace varnik {

struct config;

enum class game_mode { force = 0, play = 1, analyze = 2, edit = 3 };

// The planned answer to an expected reply: when the opponent plays `reply` from `after_own` and
// reaches the position with hash `key`, `answer` is played at once if both are recaptures.
struct expected_recapture {
  std::uint64_t key = 0;
  position after_own;
  move reply = no_move;
  position after_reply;
  move answer = no_move;
};

struct game_state {
  game_state(config& conf, std::ostream& out);

  config& conf;
  std::ostream& out;  // protocol replies; thinking lines and moves of the thinking thread too
  mutex state_mutex;

  position pos;
  int ply_count = 1;
  seen_positions seen;
  simple_book book;
  xboard_time_state clock;
  std::vector<position> undo_list;
  std::vector<move> game_moves;
  game_mode mode = game_mode::play;
  color engine_colour = black;
  bool post = true;
  bool book_allowed = true;
  timestamp receive_time;
  expected_recapture recapture;
  allowed_move_set allowed_moves;
  std::mt19937_64 random;
  unsigned multipv = 1;       // handed to the search before it starts
  color edit_saved_side = white;  // edit mode: the side to move on entering it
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
void replace_position(game_state& game, const position& p);

}  // namespace varnik
