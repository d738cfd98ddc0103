#pragma once
// The accumulators of one search thread, one for each ply of the line it searches. Positions are
// copied and never unmade, so each ply keeps the change of the move that led to it, and its
// accumulator is brought up to date from the nearest computed one below only when the position
// is evaluated: most positions a search makes never are.
#include <cstdint>
#include <memory>

#include "chess/move.h"
#include "chess/position.h"
#include "eval/nnue_accumulator.h"
#include "eval/nnue_network.h"

namespace varnik {

class nnue_stack {
 public:
  // More than the deepest ply the search and its quiescence search reach.
  static constexpr int plies = 128;

  // Before a search by a network, which may be another than the last: every accumulator is
  // forgotten. The plies are allocated by the first such search, so that a search by the
  // classical evaluation never pays for them; nothing below may be called before.
  void prepare();

  // The position at child_ply is made by m from parent, the position at child_ply - 1.
  void record_move(const nnue_network& net, int child_ply, const position& parent, move m, std::uint64_t child_hash);
  // The position at child_ply is parent with the move passed: the same inputs.
  void record_null_move(const nnue_network& net, int child_ply, const position& parent, std::uint64_t child_hash);

  // Centipawns of p, the position at ply, from the side to move's view.
  int evaluate(const nnue_network& net, int ply, const position& p);

 private:
  struct entry {
    std::uint64_t hash = 0;  // of the position this ply holds
    std::uint64_t stamp = 0;  // changes whenever the ply gets another position
    std::uint64_t parent_stamp = 0;  // the stamp the ply below had when the change was recorded
    bool computed = false;  // the accumulator holds this position's sums
    nnue_change change;  // from the ply below's position
    nnue_accumulator acc;
  };

  // Makes the entry at ply hold p, computed afresh.
  void refresh(const nnue_network& net, int ply, const position& p);
  void record(const nnue_network& net, int child_ply, const position& parent, const nnue_change& change,
              std::uint64_t child_hash);

  std::unique_ptr<entry[]> entries_;
  std::uint64_t next_stamp_ = 1;
};

}  // namespace varnik
