/*
 * Scores a chess position with a small neural network by keeping, for each perspective, a sum of
 * weight columns. A refresh adds the column of each piece on the board, while an update starts
 * from the parent's sums and applies only the inputs that nnue_change_of finds for a move, read
 * from the position before that move. The output step clamps the sums and weighs them with the
 * bucket chosen by piece count. The kernels are templates over a lane type, so the vector and
 * plain entry points share one body of code.
 */
#include "eval/nnue_accumulator.h"

#include "chess/move_facts.h"
#include "eval/nnue_lanes.h"

namespace varnik {

namespace {

// The kernels walk the hidden units in tiles of this many: the hidden width's step, so that any
// width in the allowed range is whole tiles, and a tile stays in registers at every vector width.
constexpr int tile_units = nnue_hidden_step;

// Room for an input list of every square.
constexpr int max_features = 64;

// Each list has room for two pieces and the index is not checked here, so a caller must not add a
// third to either. One piece gives one input per perspective: a white pawn on e4 (square 28) is
// input 28 for white and 384 + (28 ^ 56) = 420 for black.
void add_piece(nnue_change& change, bool arrives, color c, piece_type kind, square sq) {
  std::uint16_t* features = arrives ? change.added_features[change.added++] : change.removed_features[change.removed++];
  for (color perspective : {white, black})
    features[perspective] = static_cast<std::uint16_t>(nnue_feature(perspective, c, kind, sq));
}

// Every input of one perspective.
int active_features(const position& p, color perspective, int* features) {
  int count = 0;
  for (color c : {white, black}) {
    for (int kind = pawn; kind <= king; ++kind) {
      // The bound on count keeps the writes inside the caller's array, whatever the bitboards
      // hold.
      for (bitboard set = p.bitboards[c][kind]; set != 0 && count < max_features; set = remove_lowest(set))
        features[count++] = nnue_feature(perspective, c, static_cast<piece_type>(kind), bitscan(set));
    }
  }
  return count;
}

template <class L>
void refresh_with(const nnue_network& net, const position& p, nnue_accumulator& acc) {
  // A tile of 32 units is 1 register with AVX-512, 2 with AVX2, 4 with SSE2 and 32 single values
  // in plain integers.
  constexpr int regs = tile_units / L::width;
  for (color perspective : {white, black}) {
    int features[max_features];
    const int count = active_features(p, perspective, features);
    std::int16_t* out = acc.values[perspective];
    // Tiles form the outer loop so that the sums stay in registers across all the columns and are
    // stored once. The loads must be aligned: a column's length is a multiple of 32 int16, or 64
    // bytes, so each tile starts on a 64-byte boundary.
    for (int start = 0; start < net.hidden; start += tile_units) {
      typename L::units tile[regs];
      for (int r = 0; r < regs; ++r) tile[r] = L::load(net.feature_biases.data() + start + r * L::width);
      for (int f = 0; f < count; ++f) {
        const std::int16_t* column = net.column(features[f]) + start;
        for (int r = 0; r < regs; ++r) tile[r] = L::add(tile[r], L::load(column + r * L::width));
      }
      for (int r = 0; r < regs; ++r) L::store(out + start + r * L::width, tile[r]);
    }
  }
}

// One perspective's units: parent + the added columns - the removed ones, the counts fixed so
// that the inner loops unroll.
template <class L, int removed, int added>
void update_perspective(const nnue_network& net, const std::int16_t* parent, const nnue_change& change, int perspective,
                        std::int16_t* child) {
  constexpr int regs = tile_units / L::width;
  // C++ allows no array of length zero, so a count of 0 still gets one slot, which the loops never
  // touch.
  const std::int16_t* gone[removed > 0 ? removed : 1];
  const std::int16_t* come[added > 0 ? added : 1];
  for (int i = 0; i < removed; ++i) gone[i] = net.column(change.removed_features[i][perspective]);
  for (int i = 0; i < added; ++i) come[i] = net.column(change.added_features[i][perspective]);
  for (int start = 0; start < net.hidden; start += tile_units) {
    for (int r = 0; r < regs; ++r) {
      const int at = start + r * L::width;
      typename L::units v = L::load(parent + at);
      // Adding first may pass the int16 range for a moment. The lanes wrap, so the result is still
      // exact once the removals are in, because a true sum of 32 columns and the bias is at most
      // 33 * 992 = 32736.
      for (int i = 0; i < added; ++i) v = L::add(v, L::load(come[i] + at));
      for (int i = 0; i < removed; ++i) v = L::sub(v, L::load(gone[i] + at));
      L::store(child + at, v);
    }
  }
}

template <class L, int removed, int added>
void update_both(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                 nnue_accumulator& child) {
  for (int perspective : {white, black})
    update_perspective<L, removed, added>(net, parent.values[perspective], change, perspective,
                                          child.values[perspective]);
}

template <class L>
void update_with(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                 nnue_accumulator& child) {
  // Counts go up to 2, so removed * 4 + added differs for each pair: 5, 9 and 10 for the cases
  // below. Promotions share the first two. A new pair of counts needs its own case, since the
  // default copies the parent's sums and ignores the change.
  switch (change.removed * 4 + change.added) {
    case 1 * 4 + 1:
      return update_both<L, 1, 1>(net, parent, change, child);  // a quiet move
    case 2 * 4 + 1:
      return update_both<L, 2, 1>(net, parent, change, child);  // a capture
    case 2 * 4 + 2:
      return update_both<L, 2, 2>(net, parent, change, child);  // castling
    default:
      return update_both<L, 0, 0>(net, parent, change, child);  // a null move
  }
}

template <class L>
std::int32_t output_with(const nnue_network& net, const nnue_accumulator& acc, color side_to_move, int bucket) {
  const std::int16_t* weights = net.bucket_weights(bucket);
  // The first half of a bucket's weights belongs to the side to move, so the same accumulator
  // serves either side and a null move needs no new sums.
  const std::int16_t* own = acc.values[side_to_move];
  const std::int16_t* other = acc.values[opposite(side_to_move)];
  typename L::sums sum = L::zero();
  // The clamp to 0..255 is applied here and not stored, because later updates need the unclamped
  // sums. The total stays within 2048 * 255 * 2048 = 1069547520, which leaves room in int32 for a
  // bias of up to 2^29.
  for (int i = 0; i < net.hidden; i += L::width) {
    sum = L::add_crelu_products(sum, L::load(own + i), L::load(weights + i));
    sum = L::add_crelu_products(sum, L::load(other + i), L::load(weights + net.hidden + i));
  }
  return net.output_biases[static_cast<std::size_t>(bucket)] + L::total(sum);
}

}  // namespace

nnue_change nnue_change_of(const position& p, move m) {
  nnue_change change;
  const auto us = static_cast<color>(p.side_to_move);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  // Castling is the one move where two pieces of the same side move, so it fills both lists: king
  // and rook out, king and rook in.
  if (is_castle(m)) {
    add_piece(change, false, us, king, from);
    add_piece(change, false, us, rook, castling_rook_from(p, us, to));
    add_piece(change, true, us, king, to);
    add_piece(change, true, us, rook, castling_rook_to(us, to));
    return change;
  }
  add_piece(change, false, us, kind, from);
  const piece_type captured = captured_kind(p, m);
  // The captured piece's square is asked for separately because an en passant capture takes a pawn
  // that is not on the target square.
  if (captured != no_piece) add_piece(change, false, opposite(us), captured, captured_square(m));
  // On a promotion the pawn's input leaves and the new piece's input arrives, so the counts match
  // those of an ordinary move.
  add_piece(change, true, us, is_promotion(m) ? promotion_piece(m) : kind, to);
  return change;
}

int network_bucket(const nnue_network& net, int piece_count) {
  // With 8 buckets, 2 pieces give 0, 16 give 14 * 8 / 32 = 3 and 32 give 30 * 8 / 32 = 7. The
  // clamp below keeps odd piece counts inside the weight table.
  const int bucket = (piece_count - 2) * net.buckets / 32;
  return bucket < 0 ? 0 : bucket < net.buckets ? bucket : net.buckets - 1;
}

void refresh_accumulator(const nnue_network& net, const position& p, nnue_accumulator& acc) {
  refresh_with<nnue_lanes::vector>(net, p, acc);
}
void update_accumulator(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                        nnue_accumulator& child) {
  update_with<nnue_lanes::vector>(net, parent, change, child);
}
std::int32_t network_output(const nnue_network& net, const nnue_accumulator& acc, color side_to_move, int bucket) {
  return output_with<nnue_lanes::vector>(net, acc, side_to_move, bucket);
}

void refresh_accumulator_plain(const nnue_network& net, const position& p, nnue_accumulator& acc) {
  refresh_with<nnue_lanes::plain>(net, p, acc);
}
void update_accumulator_plain(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                              nnue_accumulator& child) {
  update_with<nnue_lanes::plain>(net, parent, change, child);
}
std::int32_t network_output_plain(const nnue_network& net, const nnue_accumulator& acc, color side_to_move,
                                  int bucket) {
  return output_with<nnue_lanes::plain>(net, acc, side_to_move, bucket);
}

// An output of 255 * 64 = 16320 is the network's unit and comes back as 400 centipawns.
int network_evaluation(const nnue_network& net, const position& p) {
  nnue_accumulator acc;
  refresh_accumulator(net, p, acc);
  const int pieces = static_cast<int>(popcount(p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces]));
  return output_centipawns(network_output(net, acc, static_cast<color>(p.side_to_move), network_bucket(net, pieces)));
}

}  // namespace varnik
