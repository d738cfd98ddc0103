#pragma once
// The bounds of every score and the mate scores: a side mated at ply p scores p - 32000, so
// every score beyond +-30500 is a mate, counted from the root.

namespace varnik {

constexpr int score_infinite = 32000;  // bounds every window; -32000: no score yet
constexpr int mate_score_threshold = 30500;  // beyond it (either sign) a score is a mate
constexpr int score_unknown_eval = 32000;  // no static evaluation known yet
constexpr int score_pruned = -32001;  // a move the move step pruned
constexpr int window_guard = 30499;  // beyond it null move, razoring, futility are off

// A position the endgame tables prove won, for the winning side (lost: the negative): a band of
// its own above every won ending the evaluation knows and below the mates, so that a mate the
// search finds still ranks above it, and every pruning that stops at window_guard still works.
// A win the tables show at ply p scores tablebase_win_score - p, counted from the root as a mate
// is, so that of two ways into the tables the search takes the sooner.
constexpr int tablebase_win_score = 29000;
constexpr int tablebase_win_floor = tablebase_win_score - 256;  // the least a tablebase win scores
static_assert(tablebase_win_score < window_guard && tablebase_win_score < mate_score_threshold);

constexpr bool is_tablebase_win(int score) { return score >= tablebase_win_floor && score <= tablebase_win_score; }

// The deepest ply of the full-width search: the search's line, its counters and its part of the
// repetition record are sized by it.
constexpr int max_search_ply = 60;

// The side to move is mated at this ply.
constexpr int mated_in(int ply) { return ply - score_infinite; }
// The side to move mates at this ply.
constexpr int mate_in(int ply) { return score_infinite - ply; }

constexpr bool is_mate_score(int score) { return score > mate_score_threshold || score < -mate_score_threshold; }

// Moves to mate for the side to move (negative: it is being mated), 0 for an ordinary score.
// Both divisions truncate toward zero.
constexpr int mate_distance(int score) {
  if (score > mate_score_threshold) return (score_infinite + 1 - score) / 2;
  if (score < -mate_score_threshold) return (-score_infinite - score) / 2;
  return 0;
}

// A score counted from the root, counted instead from a node ply plies below it (a negative ply
// counts back up): a mate, or a win or loss the tables show, lies that much nearer; any other
// score stays.
constexpr int score_from_ply(int score, int ply) {
  if (score > mate_score_threshold || is_tablebase_win(score)) return score + ply;
  if (score < -mate_score_threshold || is_tablebase_win(-score)) return score - ply;
  return score;
}

static_assert(score_from_ply(mate_in(5), 2) == mate_in(3) && score_from_ply(mated_in(6), 2) == mated_in(4));
static_assert(score_from_ply(tablebase_win_score - 5, 2) == tablebase_win_score - 3 &&
              score_from_ply(6 - tablebase_win_score, 2) == 4 - tablebase_win_score);
static_assert(mate_distance(mate_in(1)) == 1 && mate_distance(mated_in(2)) == -1);
static_assert(!is_mate_score(mate_score_threshold) && is_mate_score(-mate_score_threshold - 1));

}  // namespace varnik
