/*
 * Plays one game and turns its quiet positions into records. Each turn checks the rules, searches,
 * perhaps keeps a sample, asks the adjudicator and then plays the best move. Samples wait with a
 * result of 0, because the outcome is known only after the loop, and are packed once it is filled
 * in.
 */
#include "datagen/training_game.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "datagen/quiet_filter.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "search/draw_rules.h"

namespace varnik {

namespace {

constexpr int repetitions_to_draw = 3;

// The game's record since its last capture or pawn move, for the repetitions.
struct game_record {
  position pos;
  seen_positions seen;
  std::vector<std::uint64_t> reversible_hashes;
  int ply = 0;  // from the start position

  explicit game_record(const opening& start) : pos(start.pos), reversible_hashes{start.pos.hash}, ply(start.plies) {
    seen.reset(pos.hash);
  }
  // Plies 0 and 1 belong to move 1, plies 2 and 3 to move 2.
  int fullmove() const { return 1 + ply / 2; }

  void play(move m) {
    // Has to be asked before apply_move, while pos is still the position the move is played from.
    const bool irreversible = is_irreversible(pos, m);
    apply_move(pos, m);
    ++ply;
    if (irreversible) {
      seen.restart(pos.hash);
      // No earlier position can come back after such a move, so the list restarts with the new
      // position alone.
      reversible_hashes.clear();
    } else {
      seen.push(pos.hash);
    }
    reversible_hashes.push_back(pos.hash);
  }
};

// The result by the rules (white's view), once they end the game.
std::optional<int> result_by_rules(const game_record& game) {
  const position& p = game.pos;
  const check_map check = calculate_check_map(p);
  // Tested before the draws, so that a mating move which also completes the fifty moves still
  // wins.
  if (count_legal_moves(p, check) == 0) {
    if (!check.in_check()) return 0;
    return p.side_to_move == white ? -1 : 1;
  }
  if (fifty_moves_passed(p) || bare_material(p)) return 0;
  const auto& hashes = game.reversible_hashes;
  // The list includes the current position, so 3 means it occurred twice before.
  if (std::count(hashes.begin(), hashes.end(), p.hash) >= repetitions_to_draw) return 0;
  return std::nullopt;
}

}  // namespace

void play_training_game(game_searcher& searcher, const opening& start, const game_settings& settings,
                        std::vector<training_record>& records) {
  // Drops what the opening searches left in the tables.
  searcher.new_game();
  game_record game(start);
  adjudicator judge(settings.rules);
  std::vector<training_sample> samples;
  const int first_sample_ply = start.plies + settings.skip_plies;
  int white_result = 0;
  for (;;) {
    if (const std::optional<int> ended = result_by_rules(game)) {
      white_result = *ended;
      break;
    }
    const calc_result found = searcher.search(game.pos, game.seen, settings.nodes);
    if (found.best_move == no_move) break;  // never with legal moves; a draw all the same
    // Taken before the adjudicator is asked, so the position whose score ends the game can still
    // give a sample.
    if (game.ply >= first_sample_ply && is_quiet_sample(game.pos, found.best_move, found.score))
      samples.push_back(sample_of(game.pos, found.score, 0, game.fullmove()));
    // The adjudicator needs one fixed view: a score of 50 with black to move becomes -50.
    const int white_score = game.pos.side_to_move == white ? found.score : -found.score;
    if (const std::optional<int> decided = judge.after_search(white_score, game.fullmove())) {
      white_result = *decided;
      break;
    }
    game.play(found.best_move);
  }
  for (training_sample& s : samples) {
    // After a white win, samples with white to move get 1 and those with black to move get -1.
    s.result = static_cast<std::int8_t>(s.side_to_move == white ? white_result : -white_result);
    records.push_back(pack_record(s));
  }
}

}  // namespace varnik
