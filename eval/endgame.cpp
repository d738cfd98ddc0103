#include "eval/endgame.h"

#include <algorithm>

#include "chess/piece_values.h"
#include "eval/pawn_masks.h"

namespace varnik {

namespace {

// Piece-sum keys of the recognized combinations (kings not counted).
constexpr std::uint64_t key(color c, piece_type kind, unsigned n = 1) {
  return std::uint64_t{n} * piece_sum_unit(c, kind);
}
constexpr std::uint64_t wp = key(white, pawn), wn = key(white, knight), wb = key(white, bishop), wr = key(white, rook),
                        wq = key(white, queen);
constexpr std::uint64_t bp = key(black, pawn), bn = key(black, knight), bb = key(black, bishop), br = key(black, rook),
                        bq = key(black, queen);
static_assert(wb + bp + wp == 0x100101 && bq + wb * 2 == 0x1000000200 && br + wr + bn == 0x101001000);

// Piece counts above 15 of one kind (only a hand-written FEN has them) spill into the next
// count, so a rule may find a set empty: read such a set as square a1 rather than scan nothing.
square first_square(bitboard set) { return set != 0 ? bitscan(set) : 0; }

constexpr bool light(square sq) { return (light_squares & square_bit(sq)) != 0; }

// Square s becomes 63 - s: black's pawns then run towards rank 8 and square colours stay.
constexpr bitboard turn_board(bitboard b) {
  b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
  b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
  b = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
  b = ((b >> 8) & 0x00FF00FF00FF00FFULL) | ((b & 0x00FF00FF00FF00FFULL) << 8);
  b = ((b >> 16) & 0x0000FFFF0000FFFFULL) | ((b & 0x0000FFFF0000FFFFULL) << 16);
  return (b >> 32) | (b << 32);
}
static_assert(turn_board(1) == square_bit(63) && turn_board(square_bit(9)) == square_bit(54));

// The board seen from the strong side S: S plays up the board as white would.
struct ending_view {
  bitboard strong[8];  // S's sets by kind ([0] = all)
  bitboard weak[8];
  square strong_king;
  square weak_king;
  bool strong_to_move;

  ending_view(const position& p, color s) : strong_to_move(p.side_to_move == s) {
    const color other = opposite(s);
    for (int kind = 0; kind < 8; ++kind) {
      strong[kind] = s == white ? p.bitboards[s][kind] : turn_board(p.bitboards[s][kind]);
      weak[kind] = s == white ? p.bitboards[other][kind] : turn_board(p.bitboards[other][kind]);
    }
    strong_king = first_square(strong[king]);
    weak_king = first_square(weak[king]);
  }

  // Index of the side to move in the turned board's colours (S is "white").
  int to_move() const { return strong_to_move ? white : black; }
  square pawn_square() const { return first_square(strong[pawn]); }
};

constexpr square promotion_square(square pawn_sq) { return make_square(file_of(pawn_sq), 7); }
constexpr bool rook_file(square sq) { return file_of(sq) == 0 || file_of(sq) == 7; }
constexpr int file_gap(square a, square b) {
  const int d = static_cast<int>(file_of(a)) - static_cast<int>(file_of(b));
  return d < 0 ? -d : d;
}

// Distance 0 or 1 from a corner square: the 2 x 2 block at that corner.
bool in_corner_block(square sq, square corner) { return distance[sq][corner] <= 1; }

bool bishop_misses(const ending_view& v, square target) {
  return light(first_square(v.strong[bishop])) != light(target);
}

bool draw(std::int16_t& value) {
  value = 0;
  return true;
}

// King and pawn against king.
bool kpk(const position& p, color s, std::int16_t& value) {
  const ending_view v(p, s);
  const square pawn_sq = v.pawn_square();
  const square bk = v.weak_king;
  if (rook_file(pawn_sq) && (passed_span[white][pawn_sq] & square_bit(bk)) != 0) return draw(value);
  const unsigned rank = rank_of(pawn_sq);
  if ((square_rule[white][v.to_move()][bk] & square_bit(pawn_sq)) == 0) {
    const int won = unstoppable_pawn_value + static_cast<int>(rank);
    value = static_cast<std::int16_t>(s == white ? won : -won);
    return true;
  }
  if (rank > 5) return false;
  const bool one_ahead = bk == pawn_sq + 8;
  const bool two_ahead = bk == pawn_sq + 16;
  if (!one_ahead && !two_ahead) return false;
  const bool king_beside = rank_of(v.strong_king) == rank && file_gap(v.strong_king, pawn_sq) == 1;
  if (rank == 5 && two_ahead && v.strong_to_move && king_beside) return false;
  return draw(value);
}

// One pawn each: S's pawn on its sixth rank near the edge, blocked, defending king in the corner.
bool kpkp_pattern(const ending_view& v) {
  const square pawn_sq = v.pawn_square();
  const unsigned file = file_of(pawn_sq);
  if (rank_of(pawn_sq) != 5 || (file > 1 && file < 6)) return false;
  if (v.weak[pawn] != square_bit(pawn_sq + 8)) return false;
  const square bk = v.weak_king;
  const bool corner_files = file <= 1 ? file_of(bk) <= 1 : file_of(bk) >= 6;
  return rank_of(bk) == 7 && corner_files;
}

bool kpkp(const position& p, std::int16_t& value) {
  const color mover = static_cast<color>(p.side_to_move);
  if (kpkp_pattern(ending_view(p, mover)) || kpkp_pattern(ending_view(p, opposite(mover)))) return draw(value);
  return false;
}

// Bishop and rook pawn, defending king in the corner the bishop cannot reach.
bool kbpk(const position& p, color s, std::int16_t& value) {
  const ending_view v(p, s);
  const square pawn_sq = v.pawn_square();
  const square queening = promotion_square(pawn_sq);
  if (rook_file(pawn_sq) && in_corner_block(v.weak_king, queening) && bishop_misses(v, queening)) return draw(value);
  return false;
}

bool kbpkp(const position& p, color s, std::int16_t& value) {
  const ending_view v(p, s);
  if (kpkp_pattern(v)) return draw(value);
  const square pawn_sq = v.pawn_square();
  const unsigned rank = rank_of(pawn_sq);
  if (!rook_file(pawn_sq) || rank < 1 || rank > 6) return false;
  const square queening = promotion_square(pawn_sq);
  const square bk = v.weak_king;
  const bool king_in_front = (front_span[white][pawn_sq] & square_bit(bk)) != 0 || in_corner_block(bk, queening);
  if (!king_in_front || !bishop_misses(v, queening)) return false;
  const square enemy_pawn = first_square(v.weak[pawn]);
  if (rank_of(enemy_pawn) >= rank) return false;
  const bool caught = (square_rule[black][v.to_move()][v.strong_king] & square_bit(enemy_pawn)) != 0;
  const bool blockaded = (front_span[black][enemy_pawn] & v.strong[0]) != 0;
  if (caught || blockaded) return draw(value);
  return false;
}

// Rook and pawn against rook: the defending king at the queening square.
bool krpkr(const position& p, color s, std::int16_t& value) {
  const ending_view v(p, s);
  const square pawn_sq = v.pawn_square();
  const square queening = promotion_square(pawn_sq);
  const square rook_sq = first_square(v.weak[rook]);
  const unsigned pawn_rank = rank_of(pawn_sq);
  const unsigned king_rank = rank_of(v.strong_king);
  const unsigned rook_rank = rank_of(rook_sq);
  const bool king_at_queening = distance[v.weak_king][queening] <= 1;
  if (king_at_queening && king_rank <= 4 && pawn_rank <= 4 && rook_rank == 5) return draw(value);
  if (king_at_queening && pawn_rank == 5 && king_rank <= (v.strong_to_move ? 4u : 5u)) {
    if (rook_rank == 0 || (!v.strong_to_move && file_gap(rook_sq, pawn_sq) > 2)) return draw(value);
  }
  if (v.weak_king == queening && pawn_rank == 6 && rook_rank == 0) {
    const bool king_escorts =
        v.strong_to_move && file_of(v.strong_king) != file_of(rook_sq) && distance[v.strong_king][pawn_sq] == 1;
    if (!king_escorts) return draw(value);
  }
  return false;
}

// Steps from the square to the nearest edge of the board, 0 to 3.
int edge_distance(square sq) {
  auto edge = [](int x) { return x > 3 ? 7 - x : x; };
  return std::min(edge(static_cast<int>(file_of(sq))), edge(static_cast<int>(rank_of(sq))));
}

// How much each step of the lonely king towards the mating corner and towards the edge, and of
// the strong king towards it, adds in king, bishop and knight against king; a step of the knight
// adds one.
constexpr int kbnk_corner_step = 45;
constexpr int kbnk_edge_step = 55;
constexpr int kbnk_king_step = 5;

// King, bishop and knight against king: S's value, growing as the lonely king nears the
// corner of the bishop's colour.
int kbnk(const position& p, color s) {
  const ending_view v(p, s);
  const square lonely = v.weak_king;
  const bool light_bishop = light(first_square(v.strong[bishop]));
  const square corner_a = light_bishop ? 56 : 0;  // a8 or a1
  const square corner_b = light_bishop ? 7 : 63;  // h1 or h8
  const int d_corner = std::min(distance[lonely][corner_a], distance[lonely][corner_b]);
  const int d_edge = edge_distance(lonely);
  const int d_kings = distance[v.strong_king][lonely];
  const int d_knight = distance[first_square(v.strong[knight])][lonely];
  return won_ending_value + kbnk_corner_step * (7 - d_corner) + kbnk_edge_step * (3 - d_edge) +
         kbnk_king_step * (7 - d_kings) + (7 - d_knight);
}

// A queen or a rook against the bare king: S's value, growing as the lonely king is driven to
// the edge and the kings close in, which is how these mates are forced.
int lone_king(const position& p, color s, piece_type kind) {
  const square lonely = first_square(p.bitboards[opposite(s)][king]);
  const square own = first_square(p.bitboards[s][king]);
  return lone_king_value + piece_values[kind].eg + 40 * (3 - edge_distance(lonely)) + 10 * (7 - distance[own][lonely]);
}
static_assert(lone_king_value + piece_values[queen].eg + 40 * 3 + 10 * 6 <= largest_won_ending_value);

// Pawns and piece-square values of the endgame half, white's view.
int positional_eg(const position& p) { return p.base_eval.eg - p.material[white].eg + p.material[black].eg; }

bool set(std::int16_t& value, int v) {
  value = static_cast<std::int16_t>(v);
  return true;
}

bool damped(const position& p, std::int16_t& value) { return set(value, positional_eg(p) / 5); }

bool bishops_differ(const position& p) {
  return light(first_square(p.bitboards[white][bishop])) != light(first_square(p.bitboards[black][bishop]));
}

}  // namespace

bool endgame_evaluation(const position& p, std::int16_t& value) {
  switch (p.piece_sum) {
    case 0:
    case wn:
    case wb:
    case bn:
    case bb:
    case wn + bn:
    case wb + bn:
    case wn + bb:
    case wb + bb:
      return draw(value);
    case wn + wb:
      return set(value, kbnk(p, white));
    case bn + bb:
      return set(value, -kbnk(p, black));
    case wq:
      return set(value, lone_king(p, white, queen));
    case wr:
      return set(value, lone_king(p, white, rook));
    case bq:
      return set(value, -lone_king(p, black, queen));
    case br:
      return set(value, -lone_king(p, black, rook));
    case wp:
      return kpk(p, white, value);
    case bp:
      return kpk(p, black, value);
    case wp + bp:
      return kpkp(p, value);
    case wp + wb:
      return kbpk(p, white, value);
    case bp + bb:
      return kbpk(p, black, value);
    case wp + wb + bp:
      return kbpkp(p, white, value);
    case wp + bp + bb:
      return kbpkp(p, black, value);
    case wp + wb + bb:
    case wb + bp + bb:
      return bishops_differ(p) && damped(p, value);
    case wn + bp:
    case wb + bp:
    case wp + bn:
    case wp + bb:
    case wr + bn:
    case wr + bb:
    case wn + br:
    case wb + br:
    case wr + br:
    case wr + wn + br:
    case wr + wb + br:
    case wr + br + bn:
    case wr + br + bb:
    case wq + bn * 2:
    case wn * 2 + bq:
    case wq + bq:
    case wq + wb + bq:
    case wq + bq + bb:
      return damped(p, value);
    case wq + bb * 2:
    case wq + wn + bq:
      return set(value, positional_eg(p) + 100);
    case wb * 2 + bq:
    case wq + bq + bn:
      return set(value, positional_eg(p) - 100);
    case wp + wr + br:
      return krpkr(p, white, value);
    case wr + bp + br:
      return krpkr(p, black, value);
    default:
      return false;
  }
}

}  // namespace varnik
