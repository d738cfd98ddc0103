#pragma once
// One search thread's memory of recent king shields. A king's shield and storm total depends
// only on the pawns, the king's colour and its square, and a search meets the same few again
// and again; a small table of its own, written by that thread alone, holds them.
#include <array>
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/score.h"

namespace varnik {

class pawn_shield_cache {
 public:
  static constexpr unsigned entry_count = 1024;

  // The total last stored for exactly this pawn structure, colour and king square, if any.
  bool lookup(std::uint64_t pawn_hash, color c, square king, score& total) const {
    const entry& e = entries_[index(pawn_hash, c, king)];
    if (e.pawn_hash != pawn_hash || e.king != king || e.colour != c) return false;
    total = e.total;
    return true;
  }
  void store(std::uint64_t pawn_hash, color c, square king, score total) {
    entries_[index(pawn_hash, c, king)] =
        entry{pawn_hash, static_cast<std::uint8_t>(king), static_cast<std::uint8_t>(c), total};
  }

 private:
  static constexpr unsigned index_bits = 10;
  static_assert(entry_count == 1u << index_bits);
  static constexpr std::uint8_t no_king = 64;  // an empty entry matches no square

  struct entry {
    std::uint64_t pawn_hash = 0;
    std::uint8_t king = no_king;
    std::uint8_t colour = 0;
    score total;
  };

  // The top bits of the key mixed with the king's square and colour.
  static unsigned index(std::uint64_t pawn_hash, color c, square king) {
    const std::uint64_t mixed =
        pawn_hash + (std::uint64_t{king} * 2 + static_cast<std::uint64_t>(c)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<unsigned>(mixed >> (64 - index_bits));
  }

  std::array<entry, entry_count> entries_{};
};

}  // namespace varnik
