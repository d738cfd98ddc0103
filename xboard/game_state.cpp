/*
 * Changes the engine's game for the loop and keeps the front-end's own state in step. A change of
 * the game goes to the engine first; the excluded moves are dropped afterwards, under the output
 * lock, which is not held during the engine call.
 */
#include "xboard/game_state.h"

namespace varnik {

void shared_output::say(const std::string& text) {
  scoped_lock hold(lock);
  out << text;
}

void game_state::forget_excluded_moves() {
  scoped_lock hold(output.lock);
  output.excluded_moves.clear();
}

bool draw_may_be_claimed(const game_session& game) { return game.reversible_positions() > xboard_draw_line_positions; }

void make_game_move(game_state& game, move m) {
  game.eng.play(m);
  if (draw_may_be_claimed(game.session())) game.say(draw_line);
  game.forget_excluded_moves();
}

bool take_back(game_state& game, unsigned plies) {
  // A refused take-back leaves the excluded moves, since the position they belong to still stands.
  if (!game.eng.take_back(plies)) return false;
  game.forget_excluded_moves();
  return true;
}

void replace_position(game_state& game, const position& p, bool from_start) {
  game.eng.set_position(p, from_start);
  game.forget_excluded_moves();
}

void start_new_game(game_state& game) {
  game.eng.new_game();
  game.forget_excluded_moves();
  game.eng.restore_option(setting_name::depth_limit);  // "sd" holds for one game
  if (game.mode != game_mode::analyze) game.mode = game_mode::play;
  game.engine_colour = black;
}

void set_up_position(game_state& game, const position& p) {
  replace_position(game, p, false);
  game.engine_colour = opposite(static_cast<color>(p.side_to_move));
}

}  // namespace varnik
