/*
 * Scores pawns for each side, in three kinds of term. The structure terms depend on the pawns
 * alone, so they are taken from the shared table under the pawn hash or worked out pawn by pawn
 * and stored. That step also leaves the passed pawns in info.passed, which the passed-pawn term
 * reads together with both colours' attack maps, so it has to run after both are filled. The
 * king's shield and storm come from zone masks built at compile time, with an optional cache of
 * totals.
 */
#include "eval/pawn_structure.h"

#include "eval/eval_values.h"
#include "eval/pawn_masks.h"

namespace varnik {

namespace {

// The structure terms of one pawn of colour c on s, added to its side's score.
void evaluate_pawn(const position& p, color c, square s, score& total, bitboard& passed) {
  const eval_parameters& v = eval_values;
  const color them = opposite(c);
  const bitboard own = p.bitboards[c][pawn];
  const bitboard enemy = p.bitboards[them][pawn];
  const unsigned file = file_of(s);
  // Selects the row of the doubled, connected, isolated and backward tables: 1 when an enemy pawn
  // stands in front of this one, 0 when none does.
  const int row = (enemy & front_span[c][s]) != 0 ? 1 : 0;

  // Looks only ahead, so of two pawns on one file the rear one takes the term and the front one
  // can still count as passed.
  const bool doubled = (own & front_span[c][s]) != 0;
  if (doubled) total += v.doubled_pawn[row][file];
  const bool connected = (own & connected_span[c][s]) != 0;
  if (connected) total += v.connected_pawn[row][file];
  const bool isolated = (own & adjacent_files[s]) == 0;
  if (isolated) total += v.isolated_pawn[row][file];

  const bitboard sentries = enemy & passed_span[c][s];
  if (sentries == 0 && !doubled) passed |= square_bit(s);

  // Backward means the nearest enemy pawn ahead on the neighbouring files is at most one rank
  // beyond the nearest own pawn there. Those files lie two apart, so one rank makes a gap of at
  // most 10 and two ranks at least 14, and 13 separates them. For a white pawn on d3 with a friend
  // on c5 (34), an enemy on e6 (44) gives 10, backward; one on c7 (50) gives 16, not.
  bool backward = false;
  if (!connected && !isolated && sentries != 0 && (own & attack_span[them][s]) == 0) {
    const bitboard enemy_ahead = enemy & attack_span[c][s];
    if (enemy_ahead != 0) {
      const bitboard own_ahead = own & attack_span[c][s];
      if (c == white) {
        const int nearest_own = own_ahead != 0 ? static_cast<int>(bitscan(own_ahead)) : 64;
        backward = static_cast<int>(bitscan(enemy_ahead)) - nearest_own <= 13;
      } else {
        const int nearest_own = own_ahead != 0 ? static_cast<int>(bitscan_reverse(own_ahead)) : -1;
        backward = nearest_own - static_cast<int>(bitscan_reverse(enemy_ahead)) <= 13;
      }
    }
    if (backward) total += v.backward_pawn[row][file];
  }

  if (!isolated && sentries != 0 && !backward && (enemy & (file_a << file)) == 0) {
    // Counting from the square ahead includes own pawns standing level with this one. One such
    // neighbour against a single sentry is enough: 1 >= 1.
    const unsigned supporters = popcount(own & attack_span[them][square_ahead(c, s)]);
    if (supporters >= popcount(sentries)) total += v.candidate_passed[file];
  }
}

// The shield and storm rows: a colour's relative ranks 2 to 5 (row 0 to 3).
constexpr bitboard shield_rows[2] = {0x000000FFFFFFFF00ULL, 0x00FFFFFFFF000000ULL};
constexpr unsigned shield_row(color c, square sq) { return relative_rank(c, sq) - 1; }

// Where the pawns of a king's shield (own pawns) and storm (enemy pawns) stand, for a king on k:
// the files around it (the nearest three at the edge), ahead of it and, for the shield, beside it.
template <bool shield>
constexpr pawn_mask_detail::color_square_table make_king_pawn_zones() {
  pawn_mask_detail::color_square_table zones{};
  for (int c = 0; c < 2; ++c) {
    for (square k = 0; k < 64; ++k) {
      // On an edge file the centre moves one file inwards, so a king on a1 uses files a to c, as a
      // king on b1 does.
      square centre = k;
      if (file_of(k) == 0) centre = k + 1;
      if (file_of(k) == 7) centre = k - 1;
      const bitboard storm = passed_span[c][centre];
      const bitboard king_rank = rank_1 << (8 * rank_of(k));
      const bitboard beside = king_rank & ((file_a << file_of(centre)) | adjacent_files[centre]);
      zones[c][k] = (shield ? storm | beside : storm) & shield_rows[c];
    }
  }
  return zones;
}
constexpr auto shield_zone = make_king_pawn_zones<true>();
constexpr auto storm_zone = make_king_pawn_zones<false>();

}  // namespace

pawn_structure_result evaluate_pawn_structure(const position& p) {
  pawn_structure_result result;
  for (color c : {white, black}) {
    score& total = c == white ? result.white_score : result.black_score;
    // Each step clears the lowest set bit, the one bitscan has just returned.
    for (bitboard pawns = p.bitboards[c][pawn]; pawns != 0; pawns &= pawns - 1) {
      evaluate_pawn(p, c, bitscan(pawns), total, result.passed);
    }
  }
  return result;
}

template <bool explain>
void pawn_structure_term(pawn_table_access pawns, const position& p, eval_info& info) {
  pawn_structure_result result;
  if (pawns.table != nullptr &&
      pawns.table->lookup(p.pawn_hash, result.white_score, result.black_score, result.passed)) {
    ++pawns.counts.hits;
  } else {
    // An evaluation without a table also counts as a miss.
    ++pawns.counts.misses;
    result = evaluate_pawn_structure(p);
    if (pawns.table != nullptr) pawns.table->store(p.pawn_hash, result.white_score, result.black_score, result.passed);
  }
  add_term<explain>(info, white, row_pawn_structure, result.white_score);
  add_term<explain>(info, black, row_pawn_structure, result.black_score);
  info.passed = result.passed;
}

template <bool explain>
void passed_pawn_term(const position& p, eval_info& info) {
  static constexpr int rank_factor[6] = {1, 1, 1, 2, 4, 8};
  const eval_parameters& v = eval_values;
  for (color c : {white, black}) {
    const color them = opposite(c);
    const square own_king = static_cast<square>(p.king_pos[c]);
    const square enemy_king = static_cast<square>(p.king_pos[them]);
    const bitboard contested = info.attack_maps[them][attacks_all] & ~info.attack_maps[c][attacks_all];
    // Own pieces do not block: only enemy pieces, and squares the enemy attacks while c does not,
    // deny the free-path bonus below.
    const bitboard blockers = p.bitboards[them][0] | contested;
    for (bitboard pawns = info.passed & p.bitboards[c][pawn]; pawns != 0; pawns &= pawns - 1) {
      const square s = bitscan(pawns);
      const int r = static_cast<int>(relative_rank(c, s)) - 1;
      if (r < 0 || r > 5) continue;  // pawns never stand on the first or last rank
      const square stop = square_ahead(c, s);
      // The factor scales the king distances and both bonuses. A white pawn on e5 has r = 3 and
      // factor 2; one on the seventh rank has r = 5 and factor 8.
      const int k = rank_factor[r];
      score term =
          (v.passed_pawn_enemy_king * distance[stop][enemy_king] - v.passed_pawn_own_king * distance[stop][own_king]) *
          k;
      // Added unscaled, because this table is already indexed by rank.
      term += v.passed_pawn[file_of(s)][r];
      if ((square_rule[c][p.side_to_move][enemy_king] & square_bit(s)) == 0) term += v.unstoppable_passed_pawn * k;
      if ((front_span[c][s] & blockers) == 0) term += v.free_passed_pawn * k;
      add_term<explain>(info, c, row_passed_pawns, term);
    }
  }
}

namespace {

// Each pawn in a zone counts the value of its rank: the per-rank counts times the values.
score shield_total(const position& p, color c, square k) {
  const eval_parameters& v = eval_values;
  score total;
  for (bitboard pawns = p.bitboards[c][pawn] & shield_zone[c][k]; pawns != 0; pawns &= pawns - 1)
    total += v.pawn_shield[shield_row(c, bitscan(pawns))];
  // Enemy pawns are ranked from the king's side too: against a white king on g1, a black pawn on
  // g4 falls in row 2.
  for (bitboard pawns = p.bitboards[opposite(c)][pawn] & storm_zone[c][k]; pawns != 0; pawns &= pawns - 1)
    total -= v.pawn_storm[shield_row(c, bitscan(pawns))];
  return total;
}

}  // namespace

template <bool explain>
void pawn_shield_term(const position& p, color c, eval_info& info, pawn_shield_cache* cache) {
  const square k = static_cast<square>(p.king_pos[c]);
  // A king beyond its own fifth rank (above h5 for white, below a4 for black) gets no term, and
  // info.shield[c] keeps the value it had.
  if (c == white ? k > 39 : k < 24) return;
  score total;
  if (cache == nullptr || !cache->lookup(p.pawn_hash, c, k, total)) {
    total = shield_total(p, c, k);
    if (cache != nullptr) cache->store(p.pawn_hash, c, k, total);
  }
  add_term<explain>(info, c, row_pawn_shield, total);
  info.shield[c] = total.mg;
}

// The template bodies are visible only here, so other files link against these instantiations; a
// changed signature must be changed here as well.
template void pawn_structure_term<false>(pawn_table_access, const position&, eval_info&);
template void pawn_structure_term<true>(pawn_table_access, const position&, eval_info&);
template void passed_pawn_term<false>(const position&, eval_info&);
template void passed_pawn_term<true>(const position&, eval_info&);
template void pawn_shield_term<false>(const position&, color, eval_info&, pawn_shield_cache*);
template void pawn_shield_term<true>(const position&, color, eval_info&, pawn_shield_cache*);

}  // namespace varnik
