#include "eval/piece_terms.h"

#include "chess/attacks.h"
#include "eval/eval_values.h"
#include "eval/king_attack.h"
#include "eval/pawn_masks.h"

namespace varnik {

namespace {

int count(bitboard set) { return static_cast<int>(popcount(set)); }

// What one colour's piece pass needs to know about the board. The colour is a template
// argument, so that every index and every colour-dependent choice is fixed when compiled.
template <color side>
struct piece_view {
  static constexpr color c = side;
  static constexpr color them = opposite(side);
  const position& p;
  square enemy_king;
  bitboard own_all;
  bitboard enemy_all;
  bitboard occupied;
  bitboard enemy_pawn_attacks;
  bitboard zone;  // the enemy king's zone as c attacks it

  explicit piece_view(const position& pos)
      : p(pos),
        enemy_king(static_cast<square>(pos.king_pos[them])),
        own_all(pos.bitboards[c][0]),
        enemy_all(pos.bitboards[them][0]),
        occupied(pos.bitboards[white][0] | pos.bitboards[black][0]),
        enemy_pawn_attacks(pos.bitboards[them][7]),
        zone(king_zone[c][pos.king_pos[them]]) {}

  bitboard own(piece_type kind) const { return p.bitboards[c][kind]; }
  bitboard enemy(piece_type kind) const { return p.bitboards[them][kind]; }
  bitboard mobility_squares(bitboard attacks) const { return attacks & ~own_all & ~enemy_pawn_attacks; }
};

// What one colour's piece pass gathers, kept out of eval_info until the pass ends (see term_sum).
template <bool explain>
struct piece_sums {
  term_sum<explain> terms;
  bitboard attacks[6] = {};  // by attack_map_index; [attacks_all] and [attacks_by_pawns] unused
  int zone_attackers = 0;
  int zone_attack_weight = 0;

  explicit piece_sums(color c) : terms(c) {}
};

// The closeness to the enemy king, (7 - distance), summed over one kind's pieces: the kind's
// tropism value is multiplied in once (see add_kind_totals).
template <class view_type>
int closeness(const view_type& view, square sq) {
  return 7 - distance[sq][view.enemy_king];
}

// A kind's tropism and king-zone totals, once its pieces are counted: the same sums the
// piece-by-piece terms would make.
template <bool explain>
void add_kind_totals(piece_sums<explain>& sums, piece_type kind, int closeness_sum, int zone_hits) {
  sums.terms.add(row_king_tropism, eval_values.king_tropism[kind] * closeness_sum);
  sums.zone_attackers += zone_hits;
  sums.zone_attack_weight += eval_values.king_attack_weight[kind] * zone_hits;
}

template <class view_type>
bool hits_zone(const view_type& view, bitboard attacks) {
  return (attacks & view.zone) != 0;
}

// Whether the enemy king stands on one of the lines; only then can a slider there pin.
template <class view_type>
bool king_on(const view_type& view, const square_table& lines, square sq) {
  return has_square(lines[sq], view.enemy_king);
}

// A slider on sq whose line (own pieces only) reaches the enemy king with one enemy piece between.
template <bool explain, class view_type>
void pin_test(const view_type& view, piece_sums<explain>& sums, square sq, bitboard own_only_attacks) {
  if ((own_only_attacks & square_bit(view.enemy_king)) == 0) return;
  const bitboard between = between_squares[sq][view.enemy_king] & view.enemy_all;
  if (between == 0 || (between & (between - 1)) != 0) return;
  const piece_type pinned = kind_of(view.p.board[bitscan(between)]);
  sums.terms.add(row_absolute_pins, eval_values.absolute_pin[pinned]);
}

template <bool explain, class view_type>
void outpost(const view_type& view, piece_sums<explain>& sums, square sq, const score (&bonus)[2]) {
  if ((outpost_squares & square_bit(sq)) == 0) return;
  if ((view.enemy(pawn) & attack_span[view.c][sq]) != 0) return;  // an enemy pawn can still chase it
  const bool supported = (view.p.bitboards[view.c][7] & square_bit(sq)) != 0;
  sums.terms.add(row_outposts, bonus[supported ? 1 : 0]);
}

bool file_has(bitboard pawns, unsigned file) { return (pawns & (file_a << file)) != 0; }

// A rook on the first rank shut in by its own king, with own pawns on every file beyond the king.
template <bool explain, class view_type>
void trapped_rook(const view_type& view, piece_sums<explain>& sums, square sq) {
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
  sums.terms.add(row_trapped_rook, eval_values.trapped_rook[lost_rights]);
}

// A pawn hits the zone when it attacks one of the zone's squares not held by its own pieces: the
// pawns standing where an enemy pawn on such a square would attack.
template <bool explain, class view_type>
void pawns(const view_type& view, piece_sums<explain>& sums) {
  int closeness_sum = 0;
  for (bitboard set = view.own(pawn); set != 0; set &= set - 1) closeness_sum += closeness(view, bitscan(set));
  const bitboard open_zone = view.zone & ~view.own_all;
  add_kind_totals(sums, pawn, closeness_sum, count(view.own(pawn) & pawn_attack_set(view.them, open_zone)));
}

template <bool explain, class view_type>
void knights(const view_type& view, piece_sums<explain>& sums) {
  int closeness_sum = 0;
  int zone_hits = 0;
  for (bitboard set = view.own(knight); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    closeness_sum += closeness(view, sq);
    const bitboard attacks = knight_attacks[sq];
    sums.attacks[attacks_by_knights] |= attacks;
    zone_hits += hits_zone(view, attacks);
    sums.terms.add(row_mobility, eval_values.mobility_knight[count(view.mobility_squares(attacks))]);
    outpost<explain>(view, sums, sq, eval_values.knight_outpost);
  }
  add_kind_totals(sums, knight, closeness_sum, zone_hits);
}

template <bool explain, class view_type>
void bishops(const view_type& view, piece_sums<explain>& sums) {
  int closeness_sum = 0;
  int zone_hits = 0;
  for (bitboard set = view.own(bishop); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    closeness_sum += closeness(view, sq);
    const bitboard attacks = bishop_attacks(sq, view.occupied & ~view.own(queen));  // sees through its queen
    sums.attacks[attacks_by_bishops] |= attacks;
    zone_hits += hits_zone(view, attacks);
    sums.terms.add(row_mobility, eval_values.mobility_bishop[count(view.mobility_squares(attacks))]);
    if (king_on(view, bishop_lines, sq)) pin_test<explain>(view, sums, sq, bishop_attacks(sq, view.own_all));
    outpost<explain>(view, sums, sq, eval_values.bishop_outpost);
  }
  add_kind_totals(sums, bishop, closeness_sum, zone_hits);
}

template <bool explain, class view_type>
void rooks(const view_type& view, piece_sums<explain>& sums) {
  const eval_parameters& v = eval_values;
  int closeness_sum = 0;
  int zone_hits = 0;
  for (bitboard set = view.own(rook); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    closeness_sum += closeness(view, sq);
    const bitboard attacks = rook_attacks(sq, view.occupied & ~view.own(rook) & ~view.own(queen));
    sums.attacks[attacks_by_rooks] |= attacks;
    zone_hits += hits_zone(view, attacks);
    if ((attacks & view.own(rook)) != 0) sums.terms.add(row_connected_rooks, v.connected_rooks);
    const int mobility = count(view.mobility_squares(attacks));
    sums.terms.add(row_mobility, v.mobility_rook[mobility]);
    if (mobility < 4) trapped_rook<explain>(view, sums, sq);
    if (king_on(view, rook_lines, sq)) pin_test<explain>(view, sums, sq, rook_attacks(sq, view.own_all));
    if (!file_has(view.own(pawn), file_of(sq))) {
      const bool half_open = file_has(view.enemy(pawn), file_of(sq));
      sums.terms.add(row_rooks_on_open_file, half_open ? v.rook_half_open_file : v.rook_open_file);
    }
  }
  add_kind_totals(sums, rook, closeness_sum, zone_hits);
  if (((view.own(rook) | view.own(queen)) & seventh_rank[view.c]) != 0 &&
      (square_bit(view.enemy_king) & eighth_rank[view.c]) != 0) {
    sums.terms.add(row_rooks_on_7th_rank, v.rook_on_7th);
  }
}

template <bool explain, class view_type>
void queens(const view_type& view, piece_sums<explain>& sums) {
  int closeness_sum = 0;
  int zone_hits = 0;
  for (bitboard set = view.own(queen); set != 0; set &= set - 1) {
    const square sq = bitscan(set);
    closeness_sum += closeness(view, sq);
    const bitboard attacks = queen_attacks(sq, view.occupied);
    sums.attacks[attacks_by_queens] |= attacks;
    zone_hits += hits_zone(view, attacks);
    sums.terms.add(row_mobility, eval_values.mobility_queen[count(view.mobility_squares(attacks))]);
    if (king_on(view, bishop_lines, sq)) {
      pin_test<explain>(view, sums, sq, bishop_attacks(sq, view.own_all));
    } else if (king_on(view, rook_lines, sq)) {
      pin_test<explain>(view, sums, sq, rook_attacks(sq, view.own_all));
    }
  }
  add_kind_totals(sums, queen, closeness_sum, zone_hits);
}

template <bool explain, color c>
void piece_pass_of(const position& p, eval_info& info) {
  const piece_view<c> view(p);
  piece_sums<explain> sums(c);
  pawns<explain>(view, sums);
  knights<explain>(view, sums);
  bishops<explain>(view, sums);
  rooks<explain>(view, sums);
  queens<explain>(view, sums);
  sums.terms.add_to(info);
  info.king_attackers[c] = static_cast<std::int16_t>(info.king_attackers[c] + sums.zone_attackers);
  info.king_attack_weight_sum[c] = static_cast<std::int16_t>(info.king_attack_weight_sum[c] + sums.zone_attack_weight);
  bitboard* maps = info.attack_maps[c];
  maps[attacks_by_pawns] = p.bitboards[c][7];
  for (const int kind : {attacks_by_knights, attacks_by_bishops, attacks_by_rooks, attacks_by_queens})
    maps[kind] |= sums.attacks[kind];
  maps[attacks_all] = maps[attacks_by_pawns] | maps[attacks_by_knights] | maps[attacks_by_bishops] |
                      maps[attacks_by_rooks] | maps[attacks_by_queens] | king_attacks[p.king_pos[c]];
}

}  // namespace

template <bool explain>
void piece_pass(const position& p, color c, eval_info& info) {
  if (c == white) {
    piece_pass_of<explain, white>(p, info);
  } else {
    piece_pass_of<explain, black>(p, info);
  }
}

// Piece by piece: few pieces are attacked or defended by a pawn, so adding each one's value
// costs less than a count and a product for every kind.
template <bool explain>
void threat_terms(const position& p, color c, eval_info& info) {
  const eval_parameters& v = eval_values;
  const color them = opposite(c);
  const bitboard mine = info.attack_maps[c][attacks_all];
  const bitboard theirs = info.attack_maps[them][attacks_all];
  term_sum<explain> terms(c);
  const bitboard kings = p.bitboards[white][king] | p.bitboards[black][king];
  for (bitboard targets = p.bitboards[them][0] & ~kings & mine; targets != 0; targets &= targets - 1) {
    const square sq = bitscan(targets);
    const bool guarded = has_square(theirs, sq);
    const score* values = guarded ? v.attacked_piece : v.hanging_piece;
    terms.add(guarded ? row_attacked_pieces : row_hanging_pieces, values[kind_of(p.board[sq])]);
  }
  for (bitboard defended = p.bitboards[c][0] & ~kings & p.bitboards[c][7]; defended != 0; defended &= defended - 1)
    terms.add(row_defended_by_pawn, v.defended_by_pawn[kind_of(p.board[bitscan(defended)])]);
  terms.add_to(info);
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
