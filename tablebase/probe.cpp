#include "tablebase/probe.h"

#include "chess/bitboard.h"
#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"

namespace varnik::tb {

namespace {

struct legal_moves {
  explicit legal_moves(const position& p) : check(calculate_check_map(p)) {
    move_info* write = list;
    calculate_moves(p, check, write);
    end = write;
  }
  const move_info* begin() const { return list; }
  int size() const { return static_cast<int>(end - list); }
  bool mated() const { return size() == 0 && check.in_check(); }

  check_map check;
  move_info list[move_list_capacity];
  const move_info* end;
};

struct wdl_outcome {
  int value;
  bool zeroing_best;  // a capture (or a pawn move) reaches the value: the distance is one move
};

int sign(int x) { return (x > 0) - (x < 0); }

position after(const position& p, move m) {
  position child = p;
  apply_move(child, m);
  return child;
}

// The value over the captures and the file's value. At the top of a distance probe pawn moves
// count with the captures, since a winning pawn move ends the count as a capture does.
std::optional<wdl_outcome> search_wdl(const tablebases& tables, const position& p, bool with_pawn_moves) {
  const legal_moves moves(p);
  if (moves.size() == 0) return wdl_outcome{moves.check.in_check() ? -2 : 0, false};
  int best = -3;
  int zeroing = 0;
  for (const move_info* m = moves.begin(); m != moves.end; ++m) {
    const bool counts = with_pawn_moves ? is_irreversible(p, m->m) : is_capture(p, m->m);
    if (!counts) continue;
    ++zeroing;
    const auto reply = search_wdl(tables, after(p, m->m), false);
    if (!reply) return std::nullopt;
    best = std::max(best, -reply->value);
    if (best == 2) return wdl_outcome{2, true};
  }
  // When every move is a capture the file's value may be anything; and an en-passant capture
  // that is the only move would otherwise be read as stalemate or mate.
  const bool only_zeroing = zeroing == moves.size();
  int stored = best;
  if (!only_zeroing) {
    const table_read read = tables.read_wdl(p);
    if (read.status != read_status::ok) return std::nullopt;
    stored = read.value;
  }
  if (best >= stored) return wdl_outcome{best, best > 0 || only_zeroing};
  return wdl_outcome{stored, false};
}

bool has_enpassant_capture(const legal_moves& moves) {
  for (const move_info* m = moves.begin(); m != moves.end; ++m)
    if (is_enpassant(m->m)) return true;
  return false;
}

// The distance from the moves, for a position the file does not store (or stores without its
// en-passant right): the quickest win or the longest loss one ply down.
std::optional<int> dtz_by_moves(const tablebases& tables, const position& p, const legal_moves& moves, int wdl) {
  constexpr int none = 0xffff;
  int best = none;
  for (const move_info* m = moves.begin(); m != moves.end; ++m) {
    const position child = after(p, m->m);
    int distance;
    if (is_irreversible(p, m->m)) {
      const auto reply = search_wdl(tables, child, false);
      if (!reply) return std::nullopt;
      distance = -dtz_of_zeroing_move(reply->value);
    } else if (legal_moves(child).mated()) {
      distance = 1;
    } else {
      const auto reply = probe_dtz(tables, child);
      if (!reply) return std::nullopt;
      distance = -*reply + sign(-*reply);
    }
    if (sign(distance) == sign(wdl) && distance < best) best = distance;
  }
  return best == none ? -1 : best;
}

}  // namespace

bool in_table_range(const tablebases& tables, const position& p) {
  return p.castle[white] == 0 && p.castle[black] == 0 &&
         static_cast<int>(popcount(p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces])) <=
             tables.max_pieces();
}

std::optional<int> probe_wdl(const tablebases& tables, const position& p) {
  if (!in_table_range(tables, p)) return std::nullopt;
  const auto outcome = search_wdl(tables, p, false);
  if (!outcome) return std::nullopt;
  return outcome->value;
}

std::optional<int> probe_dtz(const tablebases& tables, const position& p) {
  if (!in_table_range(tables, p)) return std::nullopt;
  const auto outcome = search_wdl(tables, p, true);
  if (!outcome) return std::nullopt;
  const int wdl = outcome->value;
  if (wdl == 0) return 0;
  if (outcome->zeroing_best) return dtz_of_zeroing_move(wdl);
  const legal_moves moves(p);
  if (!has_enpassant_capture(moves)) {
    const table_read read = tables.read_dtz(p, wdl);
    if (read.status == read_status::missing) return std::nullopt;
    if (read.status == read_status::ok) {
      const int plies = read.value + 1 + (wdl == 1 || wdl == -1 ? 100 : 0);
      return wdl > 0 ? plies : -plies;
    }
  }
  return dtz_by_moves(tables, p, moves, wdl);
}

}  // namespace varnik::tb
