#pragma once
// The start-up tables every benchmark needs, filled once per program.
#include <random>
#include <utility>
#include <vector>

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "movegen/movegen.h"
#include "shell/config.h"

namespace varnik::bench_support {

inline void init_tables() {
  static const bool done = [] {
    init_magic_tables();
    init_pst();
    init_eval_values();
    zobrist_init();
    return true;
  }();
  (void)done;
}

// Positions and the legal move made from each, along games of random moves from the FENs in
// turn, so that every kind of move appears.
inline std::vector<std::pair<position, move>> random_game_moves(const std::vector<const char*>& fens, int games,
                                                                int plies, unsigned seed) {
  init_tables();
  const config conf;
  std::mt19937 random(seed);
  std::vector<std::pair<position, move>> samples;
  for (int game = 0; game < games; ++game) {
    position p;
    parse_fen(conf.chess960, fens[static_cast<std::size_t>(game) % fens.size()], p);
    for (int ply = 0; ply < plies; ++ply) {
      const std::vector<move> moves = calculate_moves(p);
      if (moves.empty()) break;
      const move m = moves[random() % moves.size()];
      samples.emplace_back(p, m);
      apply_move(p, m);
    }
  }
  return samples;
}

}  // namespace varnik::bench_support
