/*
 * Plays one game in which the same search chooses for both sides, until it returns no move, picks
 * an illegal one, reaches the move limit or goes too long with reversible moves. The moves go to
 * standard output; search lines and evaluations go to standard error, so the game text can be
 * redirected alone. play_game reports how the game ended, and run_self_play turns anything but a
 * normal end into exit status 1.
 */
#include "xboard/self_play.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "movegen/movegen.h"
#include "platform/duration.h"
#include "platform/timestamp.h"
#include "search/calc_manager.h"
#include "search/game_session.h"
#include "search/search_request.h"
#include "search/statistics.h"
#include "shell/config.h"

namespace varnik {

namespace {

constexpr unsigned draw_positions = 110;
constexpr std::uint64_t seconds_per_move = 900;

enum class game_end { finished, illegal_move, draw };

game_end play_game(config& conf, calc_manager& calc, timestamp start) {
  game_session game;
  def_new_best_move_callback callback;
  game_end end = game_end::finished;
  for (int n = 1;;) {
    search_request request = request_with_settings(conf);
    request.start = timestamp::now();
    request.time_limit = duration::seconds(seconds_per_move);
    request.deadline = request.time_limit;
    const position& pos = game.current();
    const calc_result result = calc.calc(request, pos, game.seen(), n, callback);
    const move m = result.best_move;
    if (m == no_move) break;
    calc.clear_abort();
    if (!is_legal_by_generation(pos, m)) {
      std::cerr << "\nNOT A VALID MOVE\n";
      end = game_end::illegal_move;
      break;
    }
    std::ostringstream line;
    // Read before game.play changes the position; the move text needs the same earlier position.
    const bool white_moved = pos.side_to_move == white;
    if (white_moved) line << std::setw(3) << n << '.';
    line << ' ' << move_to_long(pos, m, true) << '\n';
    if (!white_moved) line << '\n';
    std::cout << line.str();
    if (!white_moved) {
      // n counts full moves, so it grows after Black's move. With max_moves 40, Black's 40th move
      // makes n 41 and ends the game; 0 sets no limit.
      n += 1;
      if (conf.max_moves != 0 && n > conf.max_moves) break;
    }
    game.play(m);
    std::cerr << "Base evaluation (for white): " << game.current().base_eval << " centipawns\n";
    if (game.reversible_positions() > draw_positions) {
      std::cerr << "DRAW\n";
      end = game_end::draw;
      break;
    }
  }
  if (end != game_end::finished) return end;
  std::cerr << "\nRuntime: " << (timestamp::now() - start).milliseconds() << " ms \n";
  calc.stats().report_totals();
  return end;
}

}  // namespace

void def_new_best_move_callback::on_new_best_move(unsigned, const position& pos, int depth, int seldepth,
                                                  std::int16_t score, std::uint64_t nodes, duration,
                                                  const move* pv) {
  std::ostringstream line;
  line << "Best: " << std::setw(2) << depth << " " << std::setw(2) << seldepth << " " << std::setw(7) << score << " "
       << std::setw(10) << nodes << " ";
  position p = pos;
  // The line ends at no_move. Each move is written from the position it is played in, so the copy
  // is advanced after each one.
  for (const move* m = pv; *m != no_move; ++m) {
    line << move_to_san(p, *m) << " ";
    apply_move(p, *m);
  }
  line << "\n";
  std::cerr << line.str() << std::flush;
}

void run_self_play(config& conf) {
  game_end end;
  {
    // std::exit does not destroy local objects, so calc lives in a block that closes before the
    // exit below.
    calc_manager calc(conf);
    calc.prepare_tables(conf);
    end = play_game(conf, calc, timestamp::now());
  }
  // The search threads are joined before the process may end early.
  if (end != game_end::finished) std::exit(1);
}

}  // namespace varnik
