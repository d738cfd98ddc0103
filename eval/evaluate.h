#pragma once
// What the rest of the engine calls: the static evaluation and the root move order.
#include <cstdint>
#include <span>

#include "chess/move.h"
#include "chess/position.h"
#include "eval/nnue_network.h"
#include "eval/pawn_structure_hash_table.h"

namespace varnik {

// Centipawns from the side to move's view. No allocation, no lock; a table without entries
// is simply never hit.
std::int16_t evaluate(pawn_table_access pawns, const position& p);

// The network's centipawns as a static evaluation: bounded below the values of won endings. The
// rules of the known endings are not applied on top: with them a trained network scored 47.5 %
// over 200 games against itself without them.
std::int16_t bounded_network_score(int centipawns);

// The static evaluation by the network in use, or by the classical terms when there is none;
// everything computed afresh (the search keeps its accumulators by ply instead).
std::int16_t evaluate_with(const nnue_network* network, pawn_table_access pawns, const position& p);

// Opposite bishops halve the value; a pawnless side ahead by at most a bishop gets little.
// v and the result are white's view.
std::int16_t adjust_drawish(const position& p, std::int16_t v);

// Tapered change of base_eval that m causes, from the mover's view.
int move_base_delta(const position& p, move m);

// Sets each sort key (captures by victim, then attacker, then the piece-square gain) and
// sorts highest first; moves with equal keys keep their order.
void order_root_moves(std::span<move_info> moves, const position& p);

}  // namespace varnik
