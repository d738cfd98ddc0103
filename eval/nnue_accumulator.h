#pragma once
// The network's first layer for one position: each perspective's sums of the weight columns of
// its active inputs (the accumulator), computed afresh or from a parent's by the pieces a move
// moved, and the output computed from it.
#include <cstdint>

#include "chess/bitboard.h"
#include "chess/move.h"
#include "chess/position.h"
#include "eval/nnue_network.h"

namespace varnik {

struct alignas(nnue_alignment) nnue_accumulator {
  std::int16_t values[2][nnue_max_hidden];  // [perspective], the first H of each used
};

// The input a piece of colour c sets for one perspective: own pieces first, the board seen from
// the perspective's side (flipped vertically for black).
constexpr int nnue_feature(color perspective, color c, piece_type kind, square sq) {
  return (c == perspective ? 0 : 384) + (kind - pawn) * 64 + static_cast<int>(perspective == white ? sq : sq ^ 56);
}

// What a move changes in the inputs: at most two pieces leave (castling, a capture) and two
// arrive (castling), each as its input for both perspectives.
struct nnue_change {
  std::uint8_t removed = 0;
  std::uint8_t added = 0;
  std::uint16_t removed_features[2][2] = {};  // [piece][perspective]
  std::uint16_t added_features[2][2] = {};
};

// m must be legal in p.
nnue_change nnue_change_of(const position& p, move m);

// The accumulator of p from nothing.
void refresh_accumulator(const nnue_network& net, const position& p, nnue_accumulator& acc);
// The child's accumulator from its parent's and the change of the move between them.
void update_accumulator(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                        nnue_accumulator& child);
// The output bucket of a position with this many pieces, kings included.
int network_bucket(const nnue_network& net, int piece_count);
// The output layer's integer sum from the side to move's view (scaled by QA * QB).
std::int32_t network_output(const nnue_network& net, const nnue_accumulator& acc, color side_to_move, int bucket);
// The output in centipawns, rounded toward zero.
constexpr int output_centipawns(std::int32_t output) {
  return static_cast<int>(std::int64_t{output} * nnue_scale / (nnue_qa * nnue_qb));
}
// The centipawns of p from the side to move's view, everything computed afresh.
int network_evaluation(const nnue_network& net, const position& p);

// The same arithmetic in plain integers, whatever the build's vector unit: the tests compare.
void refresh_accumulator_plain(const nnue_network& net, const position& p, nnue_accumulator& acc);
void update_accumulator_plain(const nnue_network& net, const nnue_accumulator& parent, const nnue_change& change,
                              nnue_accumulator& child);
std::int32_t network_output_plain(const nnue_network& net, const nnue_accumulator& acc, color side_to_move, int bucket);

}  // namespace varnik
