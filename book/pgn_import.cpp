/*
 * Takes games one at a time from the PGN reader and filters them by parse problem, result,
 * starting position and variant before replaying the moves. Only a game whose moves all replay is
 * entered, so a bad one adds nothing. The first reason found is the one reported, and each game
 * counts exactly once, as read or as skipped.
 */
#include "book/pgn_import.h"

#include <algorithm>
#include <vector>

#include "book/game_replay.h"
#include "book/pgn_reader.h"

namespace varnik {
namespace {

// Points of white for a result token; false for anything else.
bool white_points(const std::string& result, double& points) {
  if (result == "1-0") points = 1;
  else if (result == "0-1") points = 0;
  else if (result == "1/2-1/2" || result == "*") points = 0.5;
  else return false;
  return true;
}

// An absent tag, seen as empty, means ordinary chess; the other spellings are matched exactly,
// including case.
bool standard_variant(const std::string& variant) {
  return variant.empty() || variant == "Standard" || variant == "standard" || variant == "chess" || variant == "normal";
}

std::string where(const std::string& name, std::uint64_t line, std::uint64_t game) {
  return name + ":" + std::to_string(line) + ": game " + std::to_string(game);
}

}  // namespace

void import_pgn(std::istream& in, const std::string& name, book_builder& builder, problem_log& problems,
                import_counts& counts) {
  pgn_reader reader(in);
  pgn_game game;
  std::vector<std::string> texts;
  std::vector<played_move> played;
  const std::size_t max_kept = static_cast<std::size_t>(std::max(0, builder.options().max_ply));
  while (reader.next_game(game)) {
    // Only reports and counts; each caller must follow it with `continue`.
    auto skip = [&](std::uint64_t line, const std::string& message) {
      problems.report(where(name, line, game.number), message);
      ++counts.games_skipped;
    };
    double points_white = 0.5;
    if (!game.problem.empty()) {
      skip(game.problem_line, game.problem);
      continue;
    }
    // "*" passes as half a point, so only a missing or unknown result token is refused.
    if (!white_points(game.result, points_white)) {
      skip(game.line, "no result");
      continue;
    }
    if (!game.tag("FEN").empty() || game.tag("SetUp") == "1") {
      skip(game.line, "starts from a set-up position");
      continue;
    }
    if (!standard_variant(game.tag("Variant"))) {
      skip(game.line, "variant \"" + game.tag("Variant") + "\"");
      continue;
    }
    texts.clear();
    for (const pgn_move_text& m : game.moves) texts.push_back(m.text);
    replay_failure failure;
    if (!replay_moves(texts, max_kept, played, failure)) {
      // `texts` has one element per move of the game, in the same order, so the failing index also
      // finds the line of that move.
      skip(game.moves[failure.index].line, failure.message);
      continue;
    }
    for (const played_move& ply : played) {
      // Points belong to the side making the move: in a 1-0 game white's moves score 1 and black's
      // 0, in a draw both score 0.5.
      const double mover_points = ply.before.side_to_move == white ? points_white : 1 - points_white;
      builder.add(ply.before, ply.m, 1, mover_points);
    }
    ++counts.games_read;
  }
}

}  // namespace varnik
