/*
 * Turns a position into one number and gives root moves their first order. A known ending is
 * valued by its rule alone; otherwise base_eval and the positional totals are summed in white's
 * view, tapered by game phase, damped when drawish and only then turned to the side to move. Move
 * ordering uses the same piece values and piece-square tables but makes no move.
 */
#include "eval/evaluate.h"

#include "chess/move_facts.h"
#include "chess/move_sort.h"
#include "chess/piece_values.h"
#include "chess/pst.h"
#include "eval/endgame.h"
#include "eval/full_evaluation.h"
#include "eval/game_phase.h"
#include "eval/nnue_accumulator.h"

namespace varnik {

namespace {

bool on_light(bitboard set) { return (set & light_squares) != 0; }

// The captured kind and its square; none for quiet moves and castling.
struct capture_info {
  piece_type kind = no_piece;
  square sq = 0;
};

// An en passant victim does not stand on the move's target, so the kind travels with its own
// square.
capture_info captured_by(const position& p, move m) { return {captured_kind(p, m), captured_square(m)}; }

}  // namespace

std::int16_t evaluate(pawn_table_access pawns, const position& p) {
  std::int16_t v = 0;
  if (!endgame_evaluation(p, v)) {
    // The braces zero the record, which full_evaluation requires because terms are added to it.
    eval_info info{};
    full_evaluation<false>(pawns, p, info);
    const score total = p.base_eval + info.positional[white] - info.positional[black];
    v = adjust_drawish(p, scale(total, game_phase(p)));
  }
  return p.side_to_move == white ? v : static_cast<std::int16_t>(-v);
}

std::int16_t bounded_network_score(int centipawns) {
  constexpr int bound = won_ending_value - 1;
  // The clamp comes before the narrowing, so a large network output cannot wrap: 40000 becomes
  // 19999.
  return static_cast<std::int16_t>(centipawns < -bound ? -bound : centipawns > bound ? bound : centipawns);
}

std::int16_t evaluate_with(const nnue_network* network, pawn_table_access pawns, const position& p) {
  if (network == nullptr) return evaluate(pawns, p);
  // The network already answers from the side to move's view, so no sign change is needed here.
  return bounded_network_score(network_evaluation(*network, p));
}

std::int16_t adjust_drawish(const position& p, std::int16_t v) {
  const int bishop_value = piece_values[bishop].mg;
  const int white_material = p.material[white].mg;
  const int black_material = p.material[black].mg;
  // Material leaves out pawns, so this holds with pawns on the board.
  if (white_material == bishop_value && black_material == bishop_value &&
      on_light(p.bitboards[white][bishop]) != on_light(p.bitboards[black][bishop])) {
    v = static_cast<std::int16_t>(v / 2);
  }
  // The leader is the side the value favours, even if it has less material. A value of zero picks
  // black, which is harmless since both outcomes below keep it zero.
  const color leader = v > 0 ? white : black;
  const int leader_material = p.material[leader].mg;
  const int other_material = p.material[opposite(leader)].mg;
  if (p.bitboards[leader][pawn] == 0 && leader_material - other_material <= bishop_value) {
    v = leader_material <= bishop_value ? 0 : static_cast<std::int16_t>(v / 2);
  }
  return v;
}

int move_base_delta(const position& p, move m) {
  const auto us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  const score* values = piece_values;
  score d = -pst[us][kind][from];
  if (is_castle(m)) {
    const unsigned rights = p.castle[us];
    const bool king_side = file_of(to) == 6;
    // Rights are a bit set of rook files. Bits 1 and 6 give file 6 on the king side and file 1 on
    // the queen side; without rights the corner files are assumed.
    const unsigned rook_file = rights == 0 ? (king_side ? 7 : 0)
                               : king_side ? bitscan_reverse(rights)
                                           : bitscan(rights);
    const square base = back_rank_base(us);
    const square rook_from = base + rook_file;
    const square rook_to = base + (king_side ? 5 : 3);
    d += pst[us][king][to] + pst[us][rook][rook_to] - pst[us][rook][rook_from];
  } else {
    const capture_info captured = captured_by(p, m);
    if (captured.kind != no_piece) d += values[captured.kind] + pst[them][captured.kind][captured.sq];
    if (is_promotion(m)) {
      const piece_type promoted = promotion_piece(m);
      d += values[promoted] + pst[us][promoted][to] - values[pawn];
    } else {
      d += pst[us][kind][to];
    }
  }
  // Uses the phase before the move, even when a capture or promotion would change it.
  return scale(d, game_phase(p));
}

void order_root_moves(std::span<move_info> moves, const position& p) {
  const score* values = piece_values;
  for (move_info& entry : moves) {
    entry.sort = move_base_delta(p, entry.m);
    const capture_info captured = captured_by(p, entry.m);
    if (captured.kind != no_piece) {
      // One midgame point more in the victim outweighs a million in everything else; the
      // attacker's value then puts cheaper attackers first.
      entry.sort += values[captured.kind].mg * 1000000 - values[kind_of(p.board[move_source(entry.m)])].mg;
    }
  }
  sort_moves(moves.data(), moves.data() + moves.size());
}

}  // namespace varnik
