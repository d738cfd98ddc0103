#include "chess/zobrist.h"

#include "chess/bitboard.h"

namespace varnik {

namespace zobrist {
std::uint64_t piece_keys[7][2][64];
std::uint64_t pawn_keys[2][64];
std::uint64_t castle_keys[2][256];
std::uint64_t enpassant_keys[64];
}  // namespace zobrist

namespace {
bool keys_filled = false;
}

// The draw order is fixed: stored hashes and the opening book depend on the exact keys.
void zobrist_init() {
  if (keys_filled) return;
  random_generator random(42);
  for (int c = white; c <= black; ++c) {
    for (int sq = 0; sq < 64; ++sq) {
      for (int kind = pawn; kind <= king; ++kind) zobrist::piece_keys[kind][c][sq] = random.next();
    }
  }
  for (int c = white; c <= black; ++c) {
    auto& keys = zobrist::castle_keys[c];
    for (int file = 0; file < 8; ++file) keys[1 << file] = random.next();
    // Two rights hash as the XOR of the single ones, so losing one right is a single XOR.
    for (int f = 0; f < 8; ++f) {
      for (int g = f + 1; g < 8; ++g) keys[(1 << f) | (1 << g)] = keys[1 << f] ^ keys[1 << g];
    }
  }
  zobrist::enpassant_keys[0] = 0;
  for (int sq = 1; sq < 64; ++sq) {
    const bool on_rank_3_or_6 = (sq >= 16 && sq <= 23) || (sq >= 40 && sq <= 47);
    zobrist::enpassant_keys[sq] = on_rank_3_or_6 ? random.next() : 0;
  }
  for (int c = white; c <= black; ++c) {
    for (int sq = 0; sq < 64; ++sq) zobrist::pawn_keys[c][sq] = random.next();
  }
  keys_filled = true;
}

}  // namespace varnik
