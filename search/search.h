#pragma once
// Principal-variation alpha-beta search below the root, and the quiescence search.
#include <cstdint>

#include "chess/move.h"
#include "chess/score_bounds.h"

namespace varnik {

struct context;
struct position;
struct check_map;

constexpr int depth_per_ply = 6;
constexpr int quiescence_start_depth = 40;
constexpr unsigned no_capture_square = 64;

// Depth in units of six per ply of the positions after the root moves in iteration n.
constexpr int root_depth(int iteration) { return 41 + depth_per_ply * iteration; }

int search(context& ctx, int depth, int ply, const position& pos, const check_map& checks, int alpha, int beta,
           bool null_done, int eval, unsigned last_capture_square);

// Score of one move of the node from the node's side, or score_pruned.
int search_move(context& ctx, int depth, int ply, const position& pos, const check_map& checks, int alpha, int beta,
                int eval, unsigned last_capture_square, bool pv, move m, int move_index, int generator_phase, int best);

int quiescence(context& ctx, int ply, int qdepth, const position& pos, const check_map& checks, int alpha, int beta,
               int eval);

}  // namespace varnik
