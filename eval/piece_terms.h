#pragma once
// Terms of the pieces: tropism, mobility, outposts, rook terms, pins, threats, centre control.
#include "chess/position.h"
#include "eval/eval_info.h"

namespace varnik {

inline constexpr bitboard outpost_squares = 0x00007E7E7E7E0000ULL;  // files b-g, ranks 3-6
inline constexpr bitboard center_zone[2] = {0x000000003C3C3C00ULL, 0x003C3C3C00000000ULL};
inline constexpr bitboard seventh_rank[2] = {0x00FF000000000000ULL, 0x000000000000FF00ULL};
inline constexpr bitboard eighth_rank[2] = {0xFF00000000000000ULL, 0x00000000000000FFULL};

// Every piece of colour c, lowest square first per kind; fills c's attack maps and king-zone
// counts.
template <bool explain>
void piece_pass(const position& p, color c, eval_info& info);

// Hanging, attacked and pawn-defended pieces; needs both colours' attack maps.
template <bool explain>
void threat_terms(const position& p, color c, eval_info& info);

template <bool explain>
void center_control_term(const position& p, color c, eval_info& info);

}  // namespace varnik
