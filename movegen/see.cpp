#include "movegen/see.h"

#include "chess/attacks.h"
#include "chess/bitboard.h"
#include "chess/move_facts.h"
#include "chess/piece_values.h"

namespace varnik {
namespace {

int value_of(int kind) { return piece_values[kind].mg; }

// One entry per capture plus the king's extra entry; 32 pieces bound the sequence.
constexpr int swap_list_size = 40;

}  // namespace

int see(const position& p, move m) {
  const square from = move_source(m);
  const square to = move_target(m);
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);

  int attacker = kind_of(p.board[from]);
  int gain[swap_list_size];
  gain[0] = value_of(captured_kind(p, m));

  bitboard occupancy = (p.bitboards[white][0] | p.bitboards[black][0]) & ~square_bit(from);
  if (is_enpassant(m)) occupancy &= ~square_bit(captured_square(m));

  const bitboard rooks_queens =
      p.bitboards[white][rook] | p.bitboards[black][rook] | p.bitboards[white][queen] | p.bitboards[black][queen];
  const bitboard bishops_queens =
      p.bitboards[white][bishop] | p.bitboards[black][bishop] | p.bitboards[white][queen] | p.bitboards[black][queen];
  bitboard attackers = (rook_attacks(to, occupancy) & rooks_queens) | (bishop_attacks(to, occupancy) & bishops_queens) |
                       (knight_attacks[to] & (p.bitboards[white][knight] | p.bitboards[black][knight])) |
                       (king_attacks[to] & (p.bitboards[white][king] | p.bitboards[black][king])) |
                       (pawn_attacks[white][to] & p.bitboards[black][pawn]) |
                       (pawn_attacks[black][to] & p.bitboards[white][pawn]);
  attackers &= occupancy;
  if ((attackers & p.bitboards[them][0]) == 0) return gain[0];

  int n = 1;
  while (n < swap_list_size - 1) {
    gain[n] = value_of(attacker) - gain[n - 1];
    if (gain[n] < 0 && gain[n - 1] < 0) break;

    const color side = (n & 1) == 0 ? us : them;
    const bitboard own_attackers = attackers & p.bitboards[side][0];
    square from_square = 0;
    for (int kind = pawn; kind <= king; ++kind) {
      const bitboard candidates = own_attackers & p.bitboards[side][kind];
      if (candidates != 0) {
        attacker = kind;
        from_square = bitscan(candidates);
        break;
      }
    }
    // Pieces behind the one that just captured join in; used pieces drop out. Only the line the
    // capturer left can open (a knight stands on none), so only that line is looked up again.
    occupancy &= ~square_bit(from_square);
    if (has_square(bishop_lines[to], from_square)) {
      attackers |= bishop_attacks(to, occupancy) & bishops_queens;
    } else if (has_square(rook_lines[to], from_square)) {
      attackers |= rook_attacks(to, occupancy) & rooks_queens;
    }
    attackers &= occupancy;
    ++n;
    const color next_side = (n & 1) == 0 ? us : them;
    if ((attackers & p.bitboards[next_side][0]) == 0) break;
    if (attacker == king) {
      // The king captured into a square the other side still attacks.
      gain[n] = value_of(king);
      ++n;
      break;
    }
  }
  for (int k = n - 1; k >= 1; --k) {
    if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];
  }
  return gain[0];
}

}  // namespace varnik
