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
#include "search/seen_positions.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "xboard/game_state.h"

namespace varnik {

namespace {

constexpr unsigned draw_positions = 110;

enum class game_end { finished, illegal_move, draw };

game_end play_game(config& conf, timestamp start) {
  position pos;
  seen_positions seen;
  seen.reset(pos.hash);
  calc_manager calc(conf);
  def_new_best_move_callback callback;
  const duration limit = duration::seconds(900);
  game_end end = game_end::finished;
  for (int n = 1;;) {
    const calc_result result = calc.calc(pos, -1, timestamp::now(), limit, limit, n, seen, callback);
    const move m = result.best_move;
    if (m == no_move) break;
    calc.clear_abort();
    if (!is_legal_by_generation(pos, m)) {
      std::cerr << "\nNOT A VALID MOVE\n";
      end = game_end::illegal_move;
      break;
    }
    std::ostringstream line;
    const bool white_moved = pos.side_to_move == white;
    if (white_moved) line << std::setw(3) << n << '.';
    line << ' ' << move_to_long(pos, m, true) << '\n';
    if (!white_moved) line << '\n';
    std::cout << line.str();
    if (!white_moved) {
      n += 1;
      if (conf.max_moves != 0 && n > conf.max_moves) break;
    }
    const bool irreversible = is_irreversible(pos, m);
    apply_move(pos, m);
    std::cerr << "Base evaluation (for white): " << pos.base_eval << " centipawns\n";
    if (irreversible)
      seen.restart(pos.hash);
    else
      seen.push(pos.hash);
    if (seen.count() > draw_positions) {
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

void run_self_play(config& conf) {
  conf.tt.init(static_cast<std::uint32_t>(std::max(conf.memory, 1)));
  conf.pawn_tt.set_size(static_cast<std::uint64_t>(conf.effective_pawn_hash_size()), false);
  const timestamp start = timestamp::now();
  // The search threads are joined before the process may end early.
  if (play_game(conf, start) != game_end::finished) std::exit(1);
}

}  // namespace varnik
