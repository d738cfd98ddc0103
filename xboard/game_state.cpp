#include "xboard/game_state.h"

#include <chrono>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "shell/config.h"

namespace varnik {

namespace {

constexpr unsigned draw_claim_positions = 109;

std::uint64_t clock_seed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void record_in_history(seen_positions& seen, const position& before, move m, const position& after) {
  if (is_irreversible(before, m))
    seen.restart(after.hash);
  else
    seen.push(after.hash);
}

// The repetition history from the game record, so that a take-back across a capture or pawn
// move leaves exactly the history the remaining moves produce.
void rebuild_history(game_state& game) {
  const std::size_t moves = game.undo_list.size();
  game.seen.reset(moves == 0 ? game.pos.hash : game.undo_list.front().hash);
  for (std::size_t i = 0; i < moves; ++i) {
    const position& after = i + 1 < moves ? game.undo_list[i + 1] : game.pos;
    record_in_history(game.seen, game.undo_list[i], game.game_moves[i], after);
  }
}

}  // namespace

game_state::game_state(config& conf_, std::ostream& out_)
    : conf(conf_), out(out_), book(conf_.program_dir), random(clock_seed()) {
  seen.reset(pos.hash);
}

void make_game_move(game_state& game, move m) {
  game.undo_list.push_back(game.pos);
  const position& before = game.undo_list.back();
  apply_move(game.pos, m);
  game.ply_count += 1;
  record_in_history(game.seen, before, m, game.pos);
  if (game.seen.count() > draw_claim_positions) game.out << "1/2-1/2 (Draw)\n";
  game.game_moves.push_back(m);
  game.allowed_moves.clear();
}

bool take_back(game_state& game, unsigned plies) {
  if (plies == 0 || game.undo_list.size() < plies || game.game_moves.size() < plies) return false;
  game.ply_count -= static_cast<int>(plies);
  game.pos = game.undo_list[game.undo_list.size() - plies];
  game.undo_list.resize(game.undo_list.size() - plies);
  game.game_moves.resize(game.game_moves.size() - plies);
  rebuild_history(game);
  game.allowed_moves.clear();
  game.clock.moves_since_time = 0;
  return true;
}

void replace_position(game_state& game, const position& p) {
  game.pos = p;
  game.seen.reset(p.hash);
  game.undo_list.clear();
  game.game_moves.clear();
  game.allowed_moves.clear();
  game.recapture = expected_recapture{};
}

void start_new_game(game_state& game) {
  replace_position(game, position());
  game.ply_count = 1;
  game.clock.new_game();
  game.clock.moves_since_time = 0;
  if (game.mode != game_mode::analyze) game.mode = game_mode::play;
  game.engine_colour = black;
  game.book_allowed = true;
}

void set_up_position(game_state& game, const position& p) {
  replace_position(game, p);
  game.ply_count = 1;
  game.book_allowed = false;
  game.engine_colour = opposite(static_cast<color>(p.side_to_move));
}

}  // namespace varnik
