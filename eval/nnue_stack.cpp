/*
 * Evaluates positions along a search line while doing as little accumulator work as possible.
 * Recording a move stores only its change and a link to the ply below; evaluate later follows
 * those links down to a computed ply and applies the changes upwards, or refreshes from the board
 * if a link is broken. The links are stamps, drawn from a counter that prepare does not reset.
 */
#include "eval/nnue_stack.h"

namespace varnik {

namespace {

constexpr std::uint64_t no_stamp = ~std::uint64_t{0};  // a cleared ply's parent: matches nothing

}  // namespace

void nnue_stack::prepare() {
  if (!entries_) entries_.reset(new entry[plies]);
  for (int ply = 0; ply < plies; ++ply) {
    entry& e = entries_[ply];
    // A real hash of 0 would match a cleared ply, but computed is false and no_stamp breaks the
    // link, so evaluate still refreshes.
    e.hash = 0;
    e.stamp = 0;
    e.parent_stamp = no_stamp;
    e.computed = false;
  }
}

void nnue_stack::refresh(const nnue_network& net, int ply, const position& p) {
  entry& e = entries_[ply];
  refresh_accumulator(net, p, e.acc);
  // With the same hash the stamp is kept, so children already recorded on this ply stay linked.
  if (e.hash != p.hash) {
    e.hash = p.hash;
    e.stamp = next_stamp_++;
    e.parent_stamp = no_stamp;
  }
  e.computed = true;
}

void nnue_stack::record(const nnue_network& net, int child_ply, const position& parent, const nnue_change& change,
                        std::uint64_t child_hash) {
  // A line's first position (the root's child) is given, not made by a recorded move.
  if (entries_[child_ply - 1].hash != parent.hash) refresh(net, child_ply - 1, parent);
  entry& e = entries_[child_ply];
  e.hash = child_hash;
  // A fresh stamp cuts off deeper plies left from another line: if ply 3 goes from stamp 7 to 9, a
  // ply 4 recorded on 7 no longer matches.
  e.stamp = next_stamp_++;
  e.parent_stamp = entries_[child_ply - 1].stamp;
  e.computed = false;
  e.change = change;
}

void nnue_stack::record_move(const nnue_network& net, int child_ply, const position& parent, move m,
                             std::uint64_t child_hash) {
  record(net, child_ply, parent, nnue_change_of(parent, m), child_hash);
}

void nnue_stack::record_null_move(const nnue_network& net, int child_ply, const position& parent,
                                  std::uint64_t child_hash) {
  record(net, child_ply, parent, nnue_change(), child_hash);
}

int nnue_stack::evaluate(const nnue_network& net, int ply, const position& p) {
  entry& e = entries_[ply];
  if (e.hash != p.hash) {
    refresh(net, ply, p);
  } else if (!e.computed) {
    // Down to the nearest computed ply whose line of recorded moves leads here unbroken.
    int base = ply;
    while (base >= 0 && !entries_[base].computed) {
      if (base == 0 || entries_[base].parent_stamp != entries_[base - 1].stamp) base = -1;
      else --base;
    }
    if (base < 0) {
      refresh(net, ply, p);
    } else {
      // Each ply on the way is marked computed, so a sibling evaluated later starts from there.
      for (int i = base + 1; i <= ply; ++i) {
        update_accumulator(net, entries_[i - 1].acc, entries_[i].change, entries_[i].acc);
        entries_[i].computed = true;
      }
    }
  }
  const int pieces = static_cast<int>(popcount(p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces]));
  return output_centipawns(network_output(net, e.acc, static_cast<color>(p.side_to_move), network_bucket(net, pieces)));
}

}  // namespace varnik
