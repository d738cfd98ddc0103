#include "eval/piece_terms.h"

#include "chess/attacks.h"
#include "eval/eval_values.h"
#include "eval/king_attack.h"
#include "eval/pawn_masks.h"

namespace varnik {

namespace {

int count(bitboard set) { return static_cast<int>(popcount(set)); }

// What one colour's piece pass needs to know about the board.
struct piece_view {
  const position& p;
  color c;
  color them;
  square enemy_king;
  bitboard own_all;
  bitboard enemy_all;
  bitboard occupied;
  bitboard enemy_pawn_attacks;
  bitboard zone;  // the enemy king's zone as c attacks it

  piece_view(const position& pos, color side)
      : p(pos),
        c(side),
        them(opposite(side)),
        enemy_king(static_cast<square>(pos.king_pos[opposite(side)])),
        own_all(pos.bitboards[side][0]),
        enemy_all(pos.bitboards[opposite(side)][0]),
        occupied(pos.bitboards[white][0] | pos.bitboards[black][0]),
        enemy_pawn_attacks(pos.bitboards[opposite(side)][7]),
        zone(king_zone[side][pos.king_pos[opposite(side)]]) {}

  bitboard own(piece_type kind) const { return p.bitboards[c][kind]; }
  bitboard enemy(piece_type kind) const { return p.bitboards[them][kind]; }
  bitboard mobility_squares(bitboard attacks) const { return attacks & ~own_all & ~enemy_pawn_attacks; }
};

template <bool explain>
void tropism(const piece_view& view, eval_info& info, piece_type kind, square sq) {
  add_term<explain>(info, view.c, row_king_tropism,
                    eval_values.king_tropism[kind] * (7 - distance[sq][view.enemy_king]));
}

void count_zone_hit(const piece_view& view, eval_info& info, piece_type kind, bitboard attacks) {
  if ((attacks & view.zone) == 0) return;
  info.king_attackers[view.c] += 1;
  info.king_attack_weight_sum[view.c] += eval_values.king_attack_weight[kind];
}

// A slider on sq whose line (own pieces only) reaches the enemy king with one enemy piece between.
template <bool explain>
void pin_test(const piece_view& view, eval_info& info, square sq, bitboard own_only_attacks) {
  if ((own_only_attacks & square_bit(view.enemy_king)) == 0) return;
  const bitboard between = between_squares[sq][view.enemy_king] & view.enemy_all;
  if (between == 0 || (between & (between - 1)) != 0) return;
  const piece_type pinned = kind_of(view.p.board[bitscan(between)]);
  add_term<explain>(info, view.c, row_absolute_pins, eval_values.absolute_pin[pinned]);
}

template <bool explain>
void outpost(const piece_view& view, eval_info& info, square sq, const score (&bonus)[2]) {
  if ((outpost_squares & square_bit(sq)) == 0) return;
  if ((view.enemy(pawn) & attack_span[view.c][sq]) != 0) return;  // an enemy pawn can still chase it
  const bool supported = (view.p.bitboards[view.c][7] & square_bit(sq)) != 0;
  add_term<explain>(info, view.c, row_outposts, bonus[supported ? 1 : 0]);
}

bool file_has(bitboard pawns, unsigned file) { return (pawns & (file_a << file)) != 0; }

// A rook on the first rank shut in by its own king, with own pawns on every file beyond the king.
template <bool explain>
void trapped_rook(const piece_view& view, eval_info& info, square sq) {
  const square king_sq = static_cast<square>(view.p.king_pos[view.c]);
  if (relative_rank(view.c, king_sq) != 0 || rank_of(sq) != rank_of(king_sq)) return;
  const int king_file = static_cast<int>(file_of(king_sq));
  const int rook_file = static_cast<int>(file_of(sq));
  const bitboard own_pawns = view.own(pawn);
  int step = 0;
  if (king_file >= 4 && rook_file > king_file) step = 1;
  if (king_file < 4 && rook_file < king_file) step = -1;
  if (step == 0) return;
  for (int file = king_file + step; file >= 0 && file <= 7; file += step) {
    if (!file_has(own_pawns, static_cast<unsigned>(file))) return;
  }
  const int lost_rights = view.p.castle[view.c] == 0 ? 1 : 0;
  add_term<explain>(info, view.c, row_trapped_rook, eval_values.trapped_rook[lost_rights]);
}

template <bool explain>
void pawns(const piece_view& view, eval_info& info) {
  for (bitboard set = view.own(pawn); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    tropism<explain>(view, info, pawn, sq);
    count_zone_hit(view, info, pawn, pawn_attacks[view.c][sq] & ~view.own_all);
  }
}

template <bool explain>
void knights(const piece_view& view, eval_info& info) {
  for (bitboard set = view.own(knight); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    tropism<explain>(view, info, knight, sq);
    const bitboard attacks = knight_attacks[sq];
    info.attack_maps[view.c][attacks_by_knights] |= attacks;
    count_zone_hit(view, info, knight, attacks);
    add_term<explain>(info, view.c, row_mobility,
                      eval_values.mobility_knight[count(view.mobility_squares(attacks))]);
    outpost<explain>(view, info, sq, eval_values.knight_outpost);
  }
}

template <bool explain>
void bishops(const piece_view& view, eval_info& info) {
  for (bitboard set = view.own(bishop); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    tropism<explain>(view, info, bishop, sq);
    const bitboard attacks = bishop_attacks(sq, view.occupied & ~view.own(queen));  // sees through its queen
    info.attack_maps[view.c][attacks_by_bishops] |= attacks;
    count_zone_hit(view, info, bishop, attacks);
    add_term<explain>(info, view.c, row_mobility,
                      eval_values.mobility_bishop[count(view.mobility_squares(attacks))]);
    pin_test<explain>(view, info, sq, bishop_attacks(sq, view.own_all));
    outpost<explain>(view, info, sq, eval_values.bishop_outpost);
  }
}

template <bool explain>
void rooks(const piece_view& view, eval_info& info) {
  const eval_parameters& v = eval_values;
  for (bitboard set = view.own(rook); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    tropism<explain>(view, info, rook, sq);
    const bitboard attacks = rook_attacks(sq, view.occupied & ~view.own(rook) & ~view.own(queen));
    info.attack_maps[view.c][attacks_by_rooks] |= attacks;
    count_zone_hit(view, info, rook, attacks);
    if ((attacks & view.own(rook)) != 0) add_term<explain>(info, view.c, row_connected_rooks, v.connected_rooks);
    const int mobility = count(view.mobility_squares(attacks));
    add_term<explain>(info, view.c, row_mobility, v.mobility_rook[mobility]);
    if (mobility < 4) trapped_rook<explain>(view, info, sq);
    pin_test<explain>(view, info, sq, rook_attacks(sq, view.own_all));
    if (!file_has(view.own(pawn), file_of(sq))) {
      const bool half_open = file_has(view.enemy(pawn), file_of(sq));
      add_term<explain>(info, view.c, row_rooks_on_open_file, half_open ? v.rook_half_open_file : v.rook_open_file);
    }
  }
  if (((view.own(rook) | view.own(queen)) & seventh_rank[view.c]) != 0 &&
      (square_bit(view.enemy_king) & eighth_rank[view.c]) != 0) {
    add_term<explain>(info, view.c, row_rooks_on_7th_rank, v.rook_on_7th);
  }
}

template <bool explain>
void queens(const piece_view& view, eval_info& info) {
  for (bitboard set = view.own(queen); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    tropism<explain>(view, info, queen, sq);
    const bitboard attacks = queen_attacks(sq, view.occupied);
    info.attack_maps[view.c][attacks_by_queens] |= attacks;
    count_zone_hit(view, info, queen, attacks);
    add_term<explain>(info, view.c, row_mobility,
                      eval_values.mobility_queen[count(view.mobility_squares(attacks))]);
    pin_test<explain>(view, info, sq, queen_attacks(sq, view.own_all));
  }
}

}  // namespace

template <bool explain>
void piece_pass(const position& p, color c, eval_info& info) {
  const piece_view view(p, c);
  bitboard* maps = info.attack_maps[c];
  maps[attacks_by_pawns] = p.bitboards[c][7];
  pawns<explain>(view, info);
  knights<explain>(view, info);
  bishops<explain>(view, info);
  rooks<explain>(view, info);
  queens<explain>(view, info);
  maps[attacks_all] = maps[attacks_by_pawns] | maps[attacks_by_knights] | maps[attacks_by_bishops] |
                      maps[attacks_by_rooks] | maps[attacks_by_queens] | king_attacks[p.king_pos[c]];
}

template <bool explain>
void threat_terms(const position& p, color c, eval_info& info) {
  const eval_parameters& v = eval_values;
  const color them = opposite(c);
  const bitboard mine = info.attack_maps[c][attacks_all];
  const bitboard theirs = info.attack_maps[them][attacks_all];
  const bitboard own_pawn_attacks = p.bitboards[c][7];
  for (int kind = pawn; kind <= queen; ++kind) {
    const bitboard targets = p.bitboards[them][kind] & mine;
    add_term<explain>(info, c, row_hanging_pieces, v.hanging_piece[kind] * count(targets & ~theirs));
    add_term<explain>(info, c, row_attacked_pieces, v.attacked_piece[kind] * count(targets & theirs));
    add_term<explain>(info, c, row_defended_by_pawn,
                      v.defended_by_pawn[kind] * count(p.bitboards[c][kind] & own_pawn_attacks));
  }
}

template <bool explain>
void center_control_term(const position& p, color c, eval_info& info) {
  const color them = opposite(c);
  const bitboard controlled = center_zone[c] & ~p.bitboards[c][pawn] & ~p.bitboards[them][7] &
                              info.attack_maps[c][attacks_all] & ~info.attack_maps[them][attacks_all];
  add_term<explain>(info, c, row_center_control, eval_values.center_control * count(controlled));
}

template void piece_pass<false>(const position&, color, eval_info&);
template void piece_pass<true>(const position&, color, eval_info&);
template void threat_terms<false>(const position&, color, eval_info&);
template void threat_terms<true>(const position&, color, eval_info&);
template void center_control_term<false>(const position&, color, eval_info&);
template void center_control_term<true>(const position&, color, eval_info&);

}  // namespace varnik
