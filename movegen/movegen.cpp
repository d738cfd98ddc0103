#include "movegen/movegen.h"

#include <array>

#include "chess/attackers.h"
#include "chess/attacks.h"
#include "chess/piece_values.h"
#include "movegen/en_passant.h"

namespace varnik {

namespace {

// count: the moves of `all`, only counted.
enum class gen { all, captures, quiets, quiet_checks, count };

constexpr bool every_move(gen g) { return g == gen::all || g == gen::count; }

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
  std::uint8_t state;  // check map byte 64
  bitboard block;  // targets that answer a single check; every square when not in check
  bitboard discoverers;  // quiet checks: pieces of ours whose leaving opens a line to the enemy king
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

// Where the generators put their moves: appended to a list, with ordering keys from the capture
// generator only (key_of gives a capture's key from its target). A small value, passed to each
// generator and returned, so that its write pointer stays in a register.
template <gen g>
struct move_sink {
  move_info* end;

  void add(move m, int key = 0) {
    end->m = m;
    if constexpr (g == gen::captures) end->sort = key;
    ++end;
  }
  void add_promotions(square from, square to, int key = 0) {
    add(encode_promotion(from, to, queen), key);
    add(encode_promotion(from, to, rook), key);
    add(encode_promotion(from, to, bishop), key);
    add(encode_promotion(from, to, knight), key);
  }
  // One move to each target, by increasing square.
  template <typename move_function, typename key_function>
  void add_each(bitboard targets, move_function&& move_of, key_function&& key_of) {
    for (; targets; targets = remove_lowest(targets)) {
      const square to = bitscan(targets);
      if constexpr (g == gen::captures) add(move_of(to), key_of(to));
      else add(move_of(to));
    }
  }
  // Four promotions onto each target, from `delta` squares behind it.
  template <typename key_function>
  void add_promotions_each(bitboard targets, int delta, key_function&& key_of) {
    for (; targets; targets = remove_lowest(targets)) {
      const square to = bitscan(targets);
      add_promotions(to - delta, to, g == gen::captures ? key_of(to) : 0);
    }
  }
};

// Counting takes whole target sets at once: the leaves of perft need only the number of moves.
template <>
struct move_sink<gen::count> {
  unsigned count = 0;

  void add(move, int = 0) { ++count; }
  template <typename move_function, typename key_function>
  void add_each(bitboard targets, move_function&&, key_function&&) {
    count += popcount(targets);
  }
  template <typename key_function>
  void add_promotions_each(bitboard targets, int, key_function&&) {
    count += 4 * popcount(targets);
  }
};

constexpr auto no_key = [](square) { return 0; };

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
move_sink<g> en_passant_moves(const generation_frame& f, move_sink<g> sink) {
  const position& p = f.p;
  const square target = p.enpassant_square;
  bitboard candidates = pawn_attacks[f.them][target] & p.bitboards[us][pawn] & en_passant_rank[us];
  for (; candidates; candidates = remove_lowest(candidates)) {
    const square from = bitscan(candidates);
    if (!en_passant_allowed(p, f.check, from)) continue;
    sink.add(encode_move(from, target, move_enpassant), capture_key(pawn, pawn));
  }
  return sink;
}

// Pawn moves onto each target from `delta` squares behind it, four promotions onto the last rank.
// The last rank holds white's highest and black's lowest targets, so adding its moves last for
// white and first for black keeps the order of targets.
template <gen g, color us, typename key_function>
inline move_sink<g> add_pawn_moves(move_sink<g> sink, bitboard targets, int delta, key_function&& key_of) {
  constexpr bitboard last_rank = us == white ? rank_8 : rank_1;
  if constexpr (us == black) sink.add_promotions_each(targets & last_rank, delta, key_of);
  sink.add_each(
      targets & ~last_rank, [delta](square to) { return encode_move(to - delta, to); }, key_of);
  if constexpr (us == white) sink.add_promotions_each(targets & last_rank, delta, key_of);
  return sink;
}

template <gen g, color us>
move_sink<g> pawn_moves(const generation_frame& f, move_sink<g> sink) {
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
  constexpr bool captures = every_move(g) || g == gen::captures;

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
    sink.add_each(
        doubles, [](square to) { return encode_move(to - 2 * up, to); }, no_key);
    sink = add_pawn_moves<g, us>(sink, singles, up, no_key);
  }
  if constexpr (captures) {
    const auto key_of = [&p](square to) { return capture_key(kind_of(p.board[to]), pawn); };
    sink = add_pawn_moves<g, us>(sink, lefts, left, key_of);
    sink = add_pawn_moves<g, us>(sink, rights, right, key_of);
    if (p.enpassant_square) sink = en_passant_moves<g, us>(f, sink);
  }
  return sink;
}

template <gen g>
constexpr bitboard target_filter(const generation_frame& f) {
  if constexpr (every_move(g)) return ~f.ours;
  else if constexpr (g == gen::captures) return f.theirs;
  else return ~f.occupied;
}

template <gen g, piece_type kind>
move_sink<g> piece_moves(const generation_frame& f, move_sink<g> sink) {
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
    sink.add_each(
        targets, [from](square to) { return encode_move(from, to); },
        [&p](square to) { return capture_key(kind_of(p.board[to]), kind); });
  }
  return sink;
}

// Squares that must be empty to castle, by colour, king file and rook file: the king's path with its
// target and the rook's path with its target, less the squares the king and the rook stand on.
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
        const bitboard paths = between_squares[k][king_target] | square_bit(king_target) |
                               between_squares[rook_square][rook_target] | square_bit(rook_target);
        table[c][king_file][rook_file] = paths & ~square_bit(k) & ~square_bit(rook_square);
      }
    }
  }
  return table;
}
constexpr auto castling_squares = make_castling_squares();

// Whether castling with the rook on the back rank's file rook_file, the squares between being empty,
// neither starts, passes nor ends on an attacked square. Out of line: pieces in the way refuse most
// castlings, and the attack tests inlined would slow down the common case.
[[gnu::noinline]] bool castling_is_safe(const generation_frame& f, unsigned rook_file) {
  const position& p = f.p;
  const square k = f.king_square;
  const square king_target = back_rank_base(f.us) + (rook_file > file_of(k) ? 6 : 2);
  const square rook_square = back_rank_base(f.us) + rook_file;
  const bitboard enemy_king_bit = square_bit(f.enemy_king);
  if (king_attacks[king_target] & enemy_king_bit) return false;
  for (bitboard path = between_squares[k][king_target]; path; path = remove_lowest(path)) {
    if (is_attacked(p, f.us, bitscan(path), rook_square)) return false;
  }
  if (king_attacks[(k + king_target) / 2] & enemy_king_bit) return false;
  return !is_attacked(p, f.us, king_target, rook_square) && !is_attacked(p, f.us, king_target, k);
}

template <gen g>
move_sink<g> castling_moves(const generation_frame& f, move_sink<g> sink) {
  const square k = f.king_square;
  const auto& must_be_empty = castling_squares[f.us][file_of(k)];
  for (bitboard rights = f.p.castle[f.us]; rights; rights = remove_lowest(rights)) {
    const unsigned rook_file = bitscan(rights);
    if (f.occupied & must_be_empty[rook_file]) continue;
    if constexpr (g == gen::quiet_checks) {
      // The rook can only check along its new file or, with the enemy king on our back rank, its rank.
      const square rook_target = back_rank_base(f.us) + (rook_file > file_of(k) ? 5 : 3);
      if (file_of(rook_target) != file_of(f.enemy_king) && rank_of(rook_target) != rank_of(f.enemy_king)) continue;
    }
    if (!castling_is_safe(f, rook_file)) continue;
    const square king_target = back_rank_base(f.us) + (rook_file > file_of(k) ? 6 : 2);
    sink.add(encode_move(k, king_target, move_castle));
  }
  return sink;
}

// By square, every square on a line through one of its neighbours: where a slider must stand to
// attack a square next to a king there.
constexpr square_table lines_around(const square_table& lines) {
  square_table around{};
  for (square sq = 0; sq < 64; ++sq) {
    for (square next = 0; next < 64; ++next) {
      if (has_square(king_attacks[sq], next)) around[sq] |= lines[next];
    }
  }
  return around;
}
constexpr square_table rook_lines_around = lines_around(rook_lines);
constexpr square_table bishop_lines_around = lines_around(bishop_lines);

// Of the king's targets, those an enemy piece attacks once the king has left its square (the enemy
// king aside), found from the attackers' side: cheaper than testing each of many targets, and a
// slider is looked up only when it stands on a line through a square next to the king.
inline bitboard attacked_around_king(const generation_frame& f, bitboard targets) {
  const bitboard* enemy = f.p.bitboards[f.them];
  bitboard attacked = enemy[pawn_control];
  for (bitboard knights = enemy[knight]; knights; knights = remove_lowest(knights))
    attacked |= knight_attacks[bitscan(knights)];
  const bitboard occupied = f.occupied ^ square_bit(f.king_square);
  bitboard rooks = (enemy[rook] | enemy[queen]) & rook_lines_around[f.king_square];
  for (; rooks; rooks = remove_lowest(rooks)) attacked |= rook_attacks(bitscan(rooks), occupied);
  bitboard bishops = (enemy[bishop] | enemy[queen]) & bishop_lines_around[f.king_square];
  for (; bishops; bishops = remove_lowest(bishops)) attacked |= bishop_attacks(bitscan(bishops), occupied);
  return attacked & targets;
}

template <gen g>
move_sink<g> king_moves(const generation_frame& f, move_sink<g> sink) {
  const position& p = f.p;
  if constexpr (g != gen::captures) {
    if (f.state == 0) sink = castling_moves<g>(f, sink);
  }
  if constexpr (g == gen::quiet_checks) {
    if (!(f.discoverers & square_bit(f.king_square))) return sink;
  }
  const bitboard targets = king_attacks[f.king_square] & target_filter<g>(f) & ~king_attacks[f.enemy_king];
  if (!targets) return sink;
  const square from = f.king_square;
  sink.add_each(
      targets & ~attacked_around_king(f, targets), [from](square to) { return encode_move(from, to); },
      [&p](square to) { return capture_key(kind_of(p.board[to]), king); });
  return sink;
}

// kind 0: every piece kind; otherwise only that kind.
template <gen g>
inline move_sink<g> generate(const position& p, const check_map& check, move_sink<g> sink, int kind) {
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

  const auto wants = [kind](piece_type piece) { return kind == 0 || kind == piece; };
  if (!(state & check_map::double_check_flag)) {
    if (wants(pawn)) sink = us == white ? pawn_moves<g, white>(f, sink) : pawn_moves<g, black>(f, sink);
    if (wants(queen)) sink = piece_moves<g, queen>(f, sink);
    if (wants(rook)) sink = piece_moves<g, rook>(f, sink);
    if (wants(bishop)) sink = piece_moves<g, bishop>(f, sink);
    if (wants(knight)) sink = piece_moves<g, knight>(f, sink);
  }
  if (wants(king)) sink = king_moves<g>(f, sink);
  return sink;
}

// Generates into the list at `moves` and advances it past the last move written.
template <gen g>
inline void generate_list(const position& p, const check_map& check, move_info*& moves, int kind) {
  moves = generate<g>(p, check, move_sink<g>{moves}, kind).end;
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
  generate_list<gen::all>(p, check, moves, 0);
}

void calculate_moves_captures(const position& p, const check_map& check, move_info*& moves) {
  generate_list<gen::captures>(p, check, moves, 0);
}

template <bool only_checks>
void calculate_moves_noncaptures(const position& p, const check_map& check, move_info*& moves) {
  generate_list<only_checks ? gen::quiet_checks : gen::quiets>(p, check, moves, 0);
}

void calculate_moves_by_piece(const position& p, const check_map& check, move_info*& moves, int kind) {
  generate_list<gen::all>(p, check, moves, kind >= pawn && kind <= king ? kind : 0);
}

unsigned count_legal_moves(const position& p, const check_map& check) {
  return generate<gen::count>(p, check, move_sink<gen::count>{}, 0).count;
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
