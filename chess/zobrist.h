#pragma once
// Zobrist key tables; filled once at start-up, read-only afterwards.
#include <cstdint>

#include "chess/random_generator.h"

namespace varnik {

namespace zobrist {
extern std::uint64_t piece_keys[7][2][64];  // [piece type 1..6][colour][square]
extern std::uint64_t pawn_keys[2][64];  // [colour][square], for the pawn hash only
extern std::uint64_t castle_keys[2][256];  // [colour][castling mask]
extern std::uint64_t enpassant_keys[64];  // non-zero on ranks 3 and 6 only
}  // namespace zobrist

// Draws the keys from a generator seeded with 42; later calls do nothing.
void zobrist_init();

}  // namespace varnik
