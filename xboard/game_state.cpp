#include "xboard/game_state.h"

#include "shell/config.h"

namespace varnik {

namespace {

constexpr unsigned draw_claim_positions = 109;

}  // namespace

game_state::game_state(config& conf_, std::ostream& out_) : conf(conf_), out(out_), session(conf_.program_dir) {}

void make_game_move(game_state& game, move m) {
  game.session.play(m);
  game.ply_count += 1;
  if (game.session.reversible_positions() > draw_claim_positions) game.out << draw_line;
  game.excluded_moves.clear();
}

bool take_back(game_state& game, unsigned plies) {
  if (!game.session.take_back(plies)) return false;
  game.ply_count -= static_cast<int>(plies);
  game.excluded_moves.clear();
  game.clock.moves_since_time = 0;
  return true;
}

void replace_position(game_state& game, const position& p, bool from_start) {
  game.session.set_position(p, from_start);
  game.session.forget_recapture();
  game.excluded_moves.clear();
}

void start_new_game(game_state& game) {
  replace_position(game, position(), true);
  game.ply_count = 1;
  game.clock.new_game();
  game.clock.moves_since_time = 0;
  if (game.mode != game_mode::analyze) game.mode = game_mode::play;
  game.engine_colour = black;
}

void set_up_position(game_state& game, const position& p) {
  replace_position(game, p, false);
  game.ply_count = 1;
  game.engine_colour = opposite(static_cast<color>(p.side_to_move));
}

}  // namespace varnik
