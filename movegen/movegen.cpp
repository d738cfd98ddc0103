#include "movegen/movegen.h"

#include <array>

#include "chess/attackers.h"
#include "chess/attacks.h"
#include "chess/piece_values.h"
#include "movegen/en_passant.h"

namespace varnik {

namespace {

enum class gen { all, captures, quiets, quiet_checks };

// What the generators of one call share.
struct generation_frame {
  const position& p;
  const check_map& check;
  color us;
  color them;
  bitboard ours;
  bitboard theirs;
  bitboard occupied;
  square king_square;
  square enemy_king;
  std::uint8_t state;     // check map byte 64
  bitboard block;         // targets that answer a single check; every square when not in check
  bitboard discoverers;   // quiet checks: pieces of ours whose leaving opens a line to the enemy king
};

// The line of a pin or check code: the attacker's square and the squares up to our king.
inline bitboard line_of(std::uint8_t code, square king_square) {
  const square attacker = code & 63;
  return between_squares[attacker][king_square] | square_bit(attacker);
}

// Targets a piece on `from` may reach without leaving its king in check; 0 when it cannot move.
inline bitboard legal_targets(const generation_frame& f, square from) {
  if (!(f.check.pinned & square_bit(from))) return f.block;
  return f.state ? 0 : line_of(f.check[from], f.king_square);
}

inline int capture_key(piece_type victim, piece_type attacker) {
  return 32 * piece_values[victim].mg - piece_values[attacker].mg;
}

// Only the capture generator sets sort keys; the others leave them as they are.
template <gen g>
inline move_info* add(move_info* out, move m, int key = 0) {
  out->m = m;
  if constexpr (g == gen::captures) out->sort = key;
  return out + 1;
}

template <gen g>
inline move_info* add_promotions(move_info* out, square from, square to, int key = 0) {
  out = add<g>(out, encode_promotion(from, to, queen), key);
  out = add<g>(out, encode_promotion(from, to, rook), key);
  out = add<g>(out, encode_promotion(from, to, bishop), key);
  return add<g>(out, encode_promotion(from, to, knight), key);
}

// Pieces of ours that alone stand between the enemy king and one of our sliders on its line.
bitboard discovered_check_candidates(const position& p, color us, square enemy_king, bitboard occupied) {
  const bitboard* own = p.bitboards[us];
  bitboard snipers = (rook_attacks(enemy_king, 0) & (own[rook] | own[queen])) |
                     (bishop_attacks(enemy_king, 0) & (own[bishop] | own[queen]));
  bitboard candidates = 0;
  for (; snipers; snipers = remove_lowest(snipers)) {
    const bitboard blockers = between_squares[enemy_king][bitscan(snipers)] & occupied;
    if (blockers && !(blockers & (blockers - 1))) candidates |= blockers & own[all_pieces];
  }
  return candidates;
}

template <color us>
constexpr bitboard forward(bitboard b) {
  return us == white ? shift_up(b) : shift_down(b);
}
// White: +7 from files b..h; black: -9 from files b..h.
template <color us>
constexpr bitboard capture_left(bitboard b) {
  return us == white ? shift_up_left(b) : shift_down_left(b);
}
// White: +9 from files a..g; black: -7 from files a..g.
template <color us>
constexpr bitboard capture_right(bitboard b) {
  return us == white ? shift_up_right(b) : shift_down_right(b);
}

template <gen g, color us>
move_info* en_passant_moves(const generation_frame& f, move_info* out) {
  const position& p = f.p;
  const square target = p.enpassant_square;
  bitboard candidates = pawn_attacks[f.them][target] & p.bitboards[us][pawn] & en_passant_rank[us];
  for (; candidates; candidates = remove_lowest(candidates)) {
    const square from = bitscan(candidates);
    if (!en_passant_allowed(p, f.check, from)) continue;
    out = add<g>(out, encode_move(from, target, move_enpassant), g == gen::captures ? capture_key(pawn, pawn) : 0);
  }
  return out;
}

template <gen g, color us>
move_info* pawn_moves(const generation_frame& f, move_info* out) {
  const position& p = f.p;
  constexpr int up = us == white ? 8 : -8;
  constexpr int left = us == white ? 7 : -9;
  constexpr int right = us == white ? 9 : -7;
  constexpr bitboard last_rank = us == white ? rank_8 : rank_1;
  const bitboard pawns = p.bitboards[us][pawn];
  const bitboard empty = ~f.occupied;

  const bitboard pinned = pawns & f.check.pinned;
  const bitboard free_pawns = pawns & ~pinned;

  constexpr bool pushes = g != gen::captures;
  constexpr bool captures = g == gen::all || g == gen::captures;

  bitboard doubles = 0, singles = 0, lefts = 0, rights = 0;
  {
    const bitboard step = forward<us>(free_pawns) & empty;
    if constexpr (pushes) {
      doubles = forward<us>(step & double_push_rank[us]) & empty & f.block;
      singles = step & f.block;
    }
    if constexpr (captures) {
      lefts = capture_left<us>(free_pawns) & f.theirs & f.block;
      rights = capture_right<us>(free_pawns) & f.theirs & f.block;
    }
  }
  if (pinned && f.state == 0) {
    for (bitboard b = pinned; b; b = remove_lowest(b)) {
      const square from = bitscan(b);
      const bitboard line = line_of(f.check[from], f.king_square);
      const bitboard pawn_bit = square_bit(from);
      const bitboard step = forward<us>(pawn_bit) & empty;
      if constexpr (pushes) {
        doubles |= forward<us>(step & double_push_rank[us]) & empty & line;
        singles |= step & line;
      }
      if constexpr (captures) {
        lefts |= capture_left<us>(pawn_bit) & f.theirs & line;
        rights |= capture_right<us>(pawn_bit) & f.theirs & line;
      }
    }
  }
  if constexpr (g == gen::quiet_checks) {
    // A push may check directly, uncover a line from the enemy king, or promote.
    const bitboard checking = pawn_attacks[f.them][f.enemy_king];
    const bitboard lines = queen_attacks(f.enemy_king, f.occupied);
    singles &= checking | forward<us>(lines) | last_rank;
    doubles &= checking | forward<us>(forward<us>(lines));
  }

  if constexpr (pushes) {
    for (; doubles; doubles = remove_lowest(doubles)) {
      const square to = bitscan(doubles);
      out = add<g>(out, encode_move(to - 2 * up, to));
    }
    // Promotion targets are the highest squares for white and the lowest for black, so splitting
    // them off keeps the order of targets.
    bitboard promotions = singles & last_rank;
    singles &= ~last_rank;
    if constexpr (us == black) {
      for (; promotions; promotions = remove_lowest(promotions)) {
        const square to = bitscan(promotions);
        out = add_promotions<g>(out, to - up, to);
      }
    }
    for (; singles; singles = remove_lowest(singles)) {
      const square to = bitscan(singles);
      out = add<g>(out, encode_move(to - up, to));
    }
    if constexpr (us == white) {
      for (; promotions; promotions = remove_lowest(promotions)) {
        const square to = bitscan(promotions);
        out = add_promotions<g>(out, to - up, to);
      }
    }
  }
  if constexpr (captures) {
    for (int side = 0; side < 2; ++side) {
      bitboard targets = side == 0 ? lefts : rights;
      const int delta = side == 0 ? left : right;
      for (; targets; targets = remove_lowest(targets)) {
        const square to = bitscan(targets);
        const int key = g == gen::captures ? capture_key(kind_of(p.board[to]), pawn) : 0;
        if (square_bit(to) & last_rank) out = add_promotions<g>(out, to - delta, to, key);
        else out = add<g>(out, encode_move(to - delta, to), key);
      }
    }
    if (p.enpassant_square) out = en_passant_moves<g, us>(f, out);
  }
  return out;
}

template <gen g>
constexpr bitboard target_filter(const generation_frame& f) {
  if constexpr (g == gen::all) return ~f.ours;
  else if constexpr (g == gen::captures) return f.theirs;
  else return ~f.occupied;
}

template <gen g, piece_type kind>
move_info* piece_moves(const generation_frame& f, move_info* out) {
  const position& p = f.p;
  const bitboard wanted = target_filter<g>(f);
  bitboard checking_squares = 0;
  if constexpr (g == gen::quiet_checks) {
    if constexpr (kind == knight) checking_squares = knight_attacks[f.enemy_king];
    if constexpr (kind == bishop || kind == queen) checking_squares |= bishop_attacks(f.enemy_king, f.occupied);
    if constexpr (kind == rook || kind == queen) checking_squares |= rook_attacks(f.enemy_king, f.occupied);
  }
  for (bitboard pieces = p.bitboards[f.us][kind]; pieces; pieces = remove_lowest(pieces)) {
    const square from = bitscan(pieces);
    bitboard targets;
    if constexpr (kind == knight) targets = knight_attacks[from];
    else if constexpr (kind == bishop) targets = bishop_attacks(from, f.occupied);
    else if constexpr (kind == rook) targets = rook_attacks(from, f.occupied);
    else targets = queen_attacks(from, f.occupied);
    targets &= wanted & legal_targets(f, from);
    if constexpr (g == gen::quiet_checks) {
      if (!(f.discoverers & square_bit(from))) targets &= checking_squares;
    }
    for (; targets; targets = remove_lowest(targets)) {
      const square to = bitscan(targets);
      const int key = g == gen::captures ? capture_key(kind_of(p.board[to]), kind) : 0;
      out = add<g>(out, encode_move(from, to), key);
    }
  }
  return out;
}

// Squares that must be empty (but for the king and the rook) to castle, by colour, king file and rook file:
// the king's path with its target and the rook's path with its target.
constexpr auto make_castling_squares() {
  std::array<std::array<std::array<bitboard, 8>, 8>, 2> table{};
  for (int c = 0; c < 2; ++c) {
    const square base = c == white ? 0 : 56;
    for (unsigned king_file = 0; king_file < 8; ++king_file) {
      for (unsigned rook_file = 0; rook_file < 8; ++rook_file) {
        const bool king_side = rook_file > king_file;
        const square k = base + king_file;
        const square king_target = base + (king_side ? 6 : 2);
        const square rook_square = base + rook_file;
        const square rook_target = base + (king_side ? 5 : 3);
        table[c][king_file][rook_file] = between_squares[k][king_target] | square_bit(king_target) |
                                         between_squares[rook_square][rook_target] | square_bit(rook_target);
      }
    }
  }
  return table;
}
constexpr auto castling_squares = make_castling_squares();

template <gen g>
move_info* castling_moves(const generation_frame& f, move_info* out) {
  const position& p = f.p;
  const square base = back_rank_base(f.us);
  const square k = f.king_square;
  const bitboard enemy_king_bit = square_bit(f.enemy_king);
  for (bitboard rights = p.castle[f.us]; rights; rights = remove_lowest(rights)) {
    const unsigned rook_file = bitscan(rights);
    const bool king_side = rook_file > file_of(k);
    const square king_target = base + (king_side ? 6 : 2);
    const square rook_square = base + rook_file;
    const square rook_target = base + (king_side ? 5 : 3);
    if constexpr (g == gen::quiet_checks) {
      // The rook can only check along its new file or, with the enemy king on our back rank, its rank.
      if (file_of(rook_target) != file_of(f.enemy_king) && rank_of(rook_target) != rank_of(f.enemy_king)) continue;
    }
    const bitboard others = f.occupied & ~square_bit(k) & ~square_bit(rook_square);
    if (others & castling_squares[f.us][file_of(k)][rook_file]) continue;
    const bitboard king_path = between_squares[k][king_target];
    if (king_attacks[king_target] & enemy_king_bit) continue;
    bool path_attacked = false;
    for (bitboard path = king_path; path && !path_attacked; path = remove_lowest(path))
      path_attacked = is_attacked(p, f.us, bitscan(path), rook_square);
    if (path_attacked) continue;
    if (king_attacks[(k + king_target) / 2] & enemy_king_bit) continue;
    if (is_attacked(p, f.us, king_target, rook_square) || is_attacked(p, f.us, king_target, k)) continue;
    out = add<g>(out, encode_move(k, king_target, move_castle));
  }
  return out;
}

template <gen g>
move_info* king_moves(const generation_frame& f, move_info* out) {
  const position& p = f.p;
  if constexpr (g != gen::captures) {
    if (f.state == 0) out = castling_moves<g>(f, out);
  }
  if constexpr (g == gen::quiet_checks) {
    if (!(f.discoverers & square_bit(f.king_square))) return out;
  }
  bitboard targets = king_attacks[f.king_square] & target_filter<g>(f) & ~king_attacks[f.enemy_king];
  for (; targets; targets = remove_lowest(targets)) {
    const square to = bitscan(targets);
    if (is_attacked(p, f.us, to, f.king_square)) continue;
    const int key = g == gen::captures ? capture_key(kind_of(p.board[to]), king) : 0;
    out = add<g>(out, encode_move(f.king_square, to), key);
  }
  return out;
}

// kind 0: every piece kind; otherwise only that kind.
template <gen g>
inline void generate(const position& p, const check_map& check, move_info*& moves, int kind) {
  const color us = static_cast<color>(p.side_to_move);
  const color them = opposite(us);
  const bitboard ours = p.bitboards[us][all_pieces];
  const bitboard theirs = p.bitboards[them][all_pieces];
  const square king_square = static_cast<square>(p.king_pos[us]);
  const std::uint8_t state = check.check_state();
  generation_frame f{p,
                     check,
                     us,
                     them,
                     ours,
                     theirs,
                     ours | theirs,
                     king_square,
                     static_cast<square>(p.king_pos[them]),
                     state,
                     state ? line_of(state, king_square) : all_squares,
                     0};
  if constexpr (g == gen::quiet_checks) f.discoverers = discovered_check_candidates(p, us, f.enemy_king, f.occupied);

  move_info* out = moves;
  const auto wants = [kind](piece_type piece) { return kind == 0 || kind == piece; };
  if (!(state & check_map::double_check_flag)) {
    if (wants(pawn)) out = us == white ? pawn_moves<g, white>(f, out) : pawn_moves<g, black>(f, out);
    if (wants(queen)) out = piece_moves<g, queen>(f, out);
    if (wants(rook)) out = piece_moves<g, rook>(f, out);
    if (wants(bishop)) out = piece_moves<g, bishop>(f, out);
    if (wants(knight)) out = piece_moves<g, knight>(f, out);
  }
  if (wants(king)) out = king_moves<g>(f, out);
  moves = out;
}

template <typename generator>
std::vector<move> to_vector(generator&& fill) {
  move_info list[move_list_capacity];
  move_info* end = list;
  fill(end);
  std::vector<move> result;
  result.reserve(static_cast<std::size_t>(end - list));
  for (const move_info* it = list; it != end; ++it) result.push_back(it->m);
  return result;
}

}  // namespace

void calculate_moves(const position& p, const check_map& check, move_info*& moves) {
  generate<gen::all>(p, check, moves, 0);
}

void calculate_moves_captures(const position& p, const check_map& check, move_info*& moves) {
  generate<gen::captures>(p, check, moves, 0);
}

template <bool only_checks>
void calculate_moves_noncaptures(const position& p, const check_map& check, move_info*& moves) {
  generate<only_checks ? gen::quiet_checks : gen::quiets>(p, check, moves, 0);
}

void calculate_moves_by_piece(const position& p, const check_map& check, move_info*& moves, int kind) {
  generate<gen::all>(p, check, moves, kind >= pawn && kind <= king ? kind : 0);
}

std::vector<move> calculate_moves(const position& p, const check_map& check) {
  return to_vector([&](move_info*& end) { calculate_moves(p, check, end); });
}

std::vector<move> calculate_moves(const position& p) { return calculate_moves(p, calculate_check_map(p)); }

template <bool only_checks>
std::vector<move> calculate_moves_noncaptures(const position& p, const check_map& check) {
  return to_vector([&](move_info*& end) { calculate_moves_noncaptures<only_checks>(p, check, end); });
}

bool is_legal_by_generation(const position& p, move m) {
  const check_map check = calculate_check_map(p);
  move_info list[move_list_capacity];
  move_info* end = list;
  calculate_moves(p, check, end);
  for (const move_info* it = list; it != end; ++it) {
    if (it->m == m) return true;
  }
  return false;
}

template void calculate_moves_noncaptures<false>(const position&, const check_map&, move_info*&);
template void calculate_moves_noncaptures<true>(const position&, const check_map&, move_info*&);
template std::vector<move> calculate_moves_noncaptures<false>(const position&, const check_map&);
template std::vector<move> calculate_moves_noncaptures<true>(const position&, const check_map&);

}  // namespace varnik
