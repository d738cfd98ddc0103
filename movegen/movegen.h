#pragma once
// Strictly legal move generators. Every generator appends to a caller-owned list through the
// write pointer `moves` (advanced past the last move written), never reads it and never checks
// a bound: callers provide room for move_list_capacity moves.
//
// Order of generation, shared by all generators: pawns, queens, rooks, bishops, knights, then the
// king (castling first). Pieces of a kind by increasing square, targets by increasing square;
// promotions as queen, rook, bishop, knight. In double check only king moves come out.
#include <vector>

#include "chess/bitboard.h"
#include "chess/move.h"
#include "chess/position.h"
#include "movegen/check_map.h"

namespace varnik {

// All legal moves; sort keys are not set.
void calculate_moves(const position& p, const check_map& check, move_info*& moves);

// Legal captures, capture-promotions and en-passant captures with their ordering keys
// (32 * victim value - attacker value, midgame values); no quiet promotions, no castling.
void calculate_moves_captures(const position& p, const check_map& check, move_info*& moves);

// only_checks = false: every legal non-capture (quiet promotions and castling included).
// only_checks = true: the legal non-captures that may give check, a superset of the quiet checking
// moves (every promotion push is included). Sort keys are not set.
template <bool only_checks>
void calculate_moves_noncaptures(const position& p, const check_map& check, move_info*& moves);

// Only the part of calculate_moves that moves pieces of `kind` (king: king moves and castling);
// any value outside 1..6 generates all moves.
void calculate_moves_by_piece(const position& p, const check_map& check, move_info*& moves, int kind);

// The number of moves calculate_moves lists, counted without listing them.
unsigned count_legal_moves(const position& p, const check_map& check);

// Whether the exact 16-bit move is among the generated legal moves.
bool is_legal_by_generation(const position& p, move m);

// List forms for tests and tools.
std::vector<move> calculate_moves(const position& p, const check_map& check);
std::vector<move> calculate_moves(const position& p);
template <bool only_checks>
std::vector<move> calculate_moves_noncaptures(const position& p, const check_map& check);

extern template void calculate_moves_noncaptures<false>(const position&, const check_map&, move_info*&);
extern template void calculate_moves_noncaptures<true>(const position&, const check_map&, move_info*&);
extern template std::vector<move> calculate_moves_noncaptures<false>(const position&, const check_map&);
extern template std::vector<move> calculate_moves_noncaptures<true>(const position&, const check_map&);

}  // namespace varnik
